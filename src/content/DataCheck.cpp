/*
 * Checks parsed JSON one field at a time and turns the first problem into a single error line.
 * Parse comes first and fills the caller's document; Object, List and OnePer then return pointers
 * into that document, so it must stay alive and unchanged while they are used. The value readers
 * return false through Fail, which overwrites the stored error, so callers chain them with && and
 * stop at the first failure. The prefix set by the caller is shared state that Fail puts before
 * every field name.
 */
#include "content/DataCheck.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {
std::string Show(const nlohmann::json& v) {
  // Keeps a large value from flooding the error line: text over 40 bytes becomes its first 37 and
  // three dots, 40 again.
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
std::string Number(float v) {
  // A stream writes 8 as "8" and 0.5 as "0.5", where std::to_string would give "8.000000" and
  // "0.500000" in the messages.
  std::ostringstream o;
  o << v;
  return o.str();
}
}  // namespace

bool DataCheck::Parse(std::string_view text, nlohmann::json& doc, Fields known) {
  // The last argument turns exceptions off, so bad text yields a discarded value, tested next,
  // instead of a throw.
  doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    error_ = file_ + ": not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error_ = file_ + ": the top level must be an object";
    return false;
  }
  return OnlyKnown(doc, "", known, true);
}

bool DataCheck::OnlyKnown(const nlohmann::json& object, const std::string& path, Fields known, bool noteToo) {
  for (const auto& item : object.items()) {
    // Only Parse passes noteToo, so "note" is accepted at the top level and refused in nested
    // objects unless `known` lists it.
    if (noteToo && item.key() == "note") continue;
    if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
      return Fail(path + item.key(), "is not a field of this file");
    }
  }
  return true;
}

const nlohmann::json* DataCheck::Object(const nlohmann::json& parent, std::string_view field, std::string_view holds,
                                        Fields known) {
  auto it = parent.find(field);
  const std::string shape = "an object with " + std::string(holds);
  if (it == parent.end()) {
    Fail(field, "is missing (must be " + shape + ")");
    return nullptr;
  }
  if (!it->is_object()) {
    Fail(field, "must be " + shape + ", not " + Show(*it));
    return nullptr;
  }
  // The field's own name is put in the path here, so an unknown "x" in "traffic" is reported as
  // 'traffic.x'. Call this before setting "traffic." as the prefix, or the name appears twice.
  return OnlyKnown(*it, std::string(field) + ".", known) ? &*it : nullptr;
}

const nlohmann::json* DataCheck::List(const nlohmann::json& parent, std::string_view field, std::string_view holds,
                                      std::size_t minCount) {
  auto it = parent.find(field);
  const std::string shape = "a list of " + std::string(holds);
  if (it == parent.end()) {
    Fail(field, "is missing (must be " + shape + ")");
    return nullptr;
  }
  // A list that is too short gets the same message as a wrong type, so `holds` should state the
  // minimum in words.
  if (!it->is_array() || it->size() < minCount) {
    Fail(field, "must be " + shape + ", not " + Show(*it));
    return nullptr;
  }
  return &*it;
}

const nlohmann::json* DataCheck::OnePer(const nlohmann::json& parent, std::string_view field, std::size_t count,
                                        std::string_view one, std::string_view things) {
  // No minimum is asked of List, so an empty list gets the count message below, and passes when
  // `count` is 0.
  const nlohmann::json* list = List(parent, field, "one entry per " + std::string(one));
  if (list && list->size() != count) {
    Fail(field, "holds " + std::to_string(list->size()) + " entries for " + std::to_string(count) + " " +
                    std::string(things) + "; every " + std::string(one) + " needs exactly one");
    return nullptr;
  }
  return list;
}

bool DataCheck::Entry(const nlohmann::json& entry, std::string_view name, std::string_view holds, Fields known) {
  if (!entry.is_object()) return Fail(name, "must be an object with " + std::string(holds) + ", not " + Show(entry));
  return OnlyKnown(entry, std::string(name) + ".", known);
}

std::string DataCheck::Item(std::string_view field, std::size_t index) {
  return std::string(field) + "[" + std::to_string(index) + "]";
}

bool DataCheck::Fail(std::string_view field, std::string_view what) {
  // With file "free_drive.json", prefix "traffic." and field "gapM" the line starts
  // "free_drive.json: field 'traffic.gapM': ".
  error_ = file_ + ": field '" + prefix_ + std::string(field) + "': " + std::string(what);
  return false;
}

bool DataCheck::Int(const nlohmann::json& object, std::string_view field, int min, int max, int& out) {
  auto it = object.find(field);
  std::string range = "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (it == object.end()) return Fail(field, "is missing (" + range + ")");
  // The test is on the JSON type, so 5 passes but 5.0 is refused, although it is a whole number.
  if (!it->is_number_integer()) return Fail(field, range + ", not " + Show(*it));
  // Read wider than int so the range is tested before narrowing: 3000000000 is reported as out of
  // range instead of wrapping into some other int.
  long long v = it->get<long long>();
  if (v < min || v > max) return Fail(field, range + ", not " + Show(*it));
  out = static_cast<int>(v);
  return true;
}

bool DataCheck::Float(const nlohmann::json& object, std::string_view field, float min, float max, float& out) {
  auto it = object.find(field);
  std::string range = "must be a number from " + Number(min) + " to " + Number(max);
  if (it == object.end()) return Fail(field, "is missing (" + range + ")");
  if (!it->is_number()) return Fail(field, range + ", not " + Show(*it));
  double v = it->get<double>();
  // NaN compares false with both limits and would slip through them, hence the separate finite
  // test.
  if (!std::isfinite(v) || v < min || v > max) return Fail(field, range + ", not " + Show(*it));
  out = static_cast<float>(v);
  return true;
}

bool DataCheck::String(const nlohmann::json& object, std::string_view field, std::string& out, bool allowEmpty) {
  auto it = object.find(field);
  if (it == object.end()) return Fail(field, "is missing (must be a text)");
  if (!it->is_string()) return Fail(field, "must be a text, not " + Show(*it));
  std::string v = it->get<std::string>();
  if (!allowEmpty && v.empty()) return Fail(field, "must not be empty");
  // Assigned last, so a failed check leaves the caller's value, such as a default, as it was.
  out = std::move(v);
  return true;
}

bool DataCheck::Bool(const nlohmann::json& object, std::string_view field, bool& out) {
  auto it = object.find(field);
  if (it == object.end()) return Fail(field, "is missing (must be true or false)");
  if (!it->is_boolean()) return Fail(field, "must be true or false, not " + Show(*it));
  out = it->get<bool>();
  return true;
}

bool DataCheck::FloatList(const nlohmann::json& object, std::string_view field, float min, float max,
                          std::vector<float>& out, int count) {
  auto it = object.find(field);
  if (it == object.end()) return Fail(field, "is missing (must be a list of numbers)");
  return Numbers(*it, field, min, max, out, count);
}

bool DataCheck::Numbers(const nlohmann::json& value, std::string_view name, float min, float max,
                        std::vector<float>& out, int count) {
  if (!value.is_array()) return Fail(name, "must be a list of numbers, not " + Show(value));
  if (count >= 0 && value.size() != static_cast<size_t>(count)) {
    return Fail(name, "must hold " + std::to_string(count) + " numbers, not " + std::to_string(value.size()));
  }
  // A wrong type or count returns before this and leaves `out` untouched. A bad entry later on
  // leaves the entries before it in `out`, so use the list only after true.
  out.clear();
  for (size_t i = 0; i < value.size(); ++i) {
    const auto& v = value[i];
    const std::string item = Item(name, i);
    if (!v.is_number()) return Fail(item, "must be a number, not " + Show(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
      return Fail(item, "must be a number from " + Number(min) + " to " + Number(max) + ", not " + Show(v));
    }
    out.push_back(static_cast<float>(d));
  }
  return true;
}

bool DataCheck::Rgba(const nlohmann::json& object, std::string_view field, Color& out) {
  std::vector<float> v;
  // The count of 4 is what makes the four index reads below valid.
  if (!FloatList(object, field, 0, 1, v, 4)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool DataCheck::StringList(const nlohmann::json& object, std::string_view field, std::vector<std::string>& out,
                           int minCount) {
  auto it = object.find(field);
  if (it == object.end()) return Fail(field, "is missing (must be a list of texts)");
  if (!it->is_array()) return Fail(field, "must be a list of texts, not " + Show(*it));
  if (it->size() < static_cast<size_t>(minCount)) {
    return Fail(field, "must hold at least " + std::to_string(minCount) + " texts, not " + std::to_string(it->size()));
  }
  out.clear();
  for (size_t i = 0; i < it->size(); ++i) {
    // Only the type is checked, so empty texts are kept, unlike in String.
    if (!(*it)[i].is_string()) return Fail(Item(field, i), "must be a text");
    out.push_back((*it)[i].get<std::string>());
  }
  return true;
}
