// Checks designer data read from a JSON file, so every error names the file, the field and
// what is wrong: "city.json: field 'laneWidth': must be a number from 3 to 8, not 12".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

class DataCheck {
 public:
  explicit DataCheck(std::string_view fileName) : file_(fileName) {}

  // Parses `text` into `doc`; false when it is not JSON or not an object.
  bool Parse(std::string_view text, nlohmann::json& doc);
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
  // Records an error of `field`; returns false so callers can `return check.Fail(...)`.
  bool Fail(std::string_view field, std::string_view what);

  // Prefix for fields of nested objects: "missions[3]." and so on.
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  const std::string& Error() const { return error_; }

 private:
  std::string file_;
  std::string prefix_;
  std::string error_;
};
