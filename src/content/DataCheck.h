// Checks designer data read from a JSON file, so every error names the file, the field and
// what is wrong: "city.json: field 'laneWidth': must be a number from 3 to 8, not 12". Every
// reader of a data file opens it with Parse and refuses the fields it does not know, so a
// misspelt field is an error instead of a value silently left at its default.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/ContentData.h"
#include "platform/Debug.h"
#include "platform/Math.h"

class DataCheck {
 public:
  using Fields = std::initializer_list<std::string_view>;

  explicit DataCheck(std::string_view fileName) : file_(fileName) {}

  // Parses `text` into `doc`; false when it is not JSON, not an object, or holds a field
  // outside `known`. "note", the designers' remark on the file, is allowed in every file.
  bool Parse(std::string_view text, nlohmann::json& doc, Fields known);
  // The object under `field`, holding only `known` fields; null (and the error set) when it is
  // missing, of another type or holds another field. `holds` says what it must hold, for the
  // error: "must be an object with <holds>".
  const nlohmann::json* Object(const nlohmann::json& parent, std::string_view field, std::string_view holds,
                               Fields known);
  // The list under `field` with at least `minCount` entries; null (and the error set) when not.
  // The error reads "must be a list of <holds>".
  const nlohmann::json* List(const nlohmann::json& parent, std::string_view field, std::string_view holds,
                             std::size_t minCount = 0);
  // The list under `field` with exactly one entry for each of `count` things (`one` "bus",
  // `things` "buses"), so no screen reads past its end and none is left without one.
  const nlohmann::json* OnePer(const nlohmann::json& parent, std::string_view field, std::size_t count,
                               std::string_view one, std::string_view things);
  // Entry `name` of a list ("obstacles[2]") must be an object holding only `known` fields.
  bool Entry(const nlohmann::json& entry, std::string_view name, std::string_view holds, Fields known);

  // Each reader: false (and the error set) when the field is missing, of another type or out
  // of range. `object` must be a JSON object.
  bool Int(const nlohmann::json& object, std::string_view field, int min, int max, int& out);
  bool Float(const nlohmann::json& object, std::string_view field, float min, float max, float& out);
  bool String(const nlohmann::json& object, std::string_view field, std::string& out, bool allowEmpty = false);
  bool Bool(const nlohmann::json& object, std::string_view field, bool& out);
  // A list of numbers; `count` >= 0 requires exactly that many.
  bool FloatList(const nlohmann::json& object, std::string_view field, float min, float max,
                 std::vector<float>& out, int count = -1);
  bool StringList(const nlohmann::json& object, std::string_view field, std::vector<std::string>& out,
                  int minCount = 0);
  // A colour [r, g, b, a], each from 0 to 1.
  bool Rgba(const nlohmann::json& object, std::string_view field, Color& out);
  // As FloatList, for a value already in hand, e.g. an entry of a list; `name` is its field.
  bool Numbers(const nlohmann::json& value, std::string_view name, float min, float max, std::vector<float>& out,
               int count = -1);
  // Records an error of `field`; returns false so callers can `return check.Fail(...)`.
  bool Fail(std::string_view field, std::string_view what);

  // Prefix for fields of nested objects: "missions[3]." and so on.
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  const std::string& Error() const { return error_; }

  // "field[index]", the name of a list's entry in errors.
  static std::string Item(std::string_view field, std::size_t index);

  // The embedded data file `fileName` read by `parse(text, error)`, which returns an optional;
  // nullopt after one error line when the file is missing or bad.
  template <class ParseFn>
  static auto Load(std::string_view fileName, ParseFn parse) {
    std::string error;
    decltype(parse(std::string_view{}, error)) parsed;
    const std::optional<std::string> text = ContentData::Read(fileName);
    if (!text) return parsed;  // ContentData said which file
    parsed = parse(*text, error);
    if (!parsed) Debug::LogError(error);
    return parsed;
  }

 private:
  // False (and the error set) when `object` holds a field outside `known` (or "note", when
  // `noteToo`); `path` leads the field's name in the error ("camera.").
  bool OnlyKnown(const nlohmann::json& object, const std::string& path, Fields known, bool noteToo = false);

  std::string file_;
  std::string prefix_;
  std::string error_;
};
