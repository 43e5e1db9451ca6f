#include "content/DataCheck.h"

#include <cmath>
#include <sstream>

namespace {
std::string Show(const nlohmann::json& v) {
  std::string s = v.dump();
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
std::string Number(float v) {
  std::ostringstream o;
  o << v;
  return o.str();
}
}  // namespace

bool DataCheck::Parse(std::string_view text, nlohmann::json& doc) {
  doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    error_ = file_ + ": not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    error_ = file_ + ": the top level must be an object";
    return false;
  }
  return true;
}

bool DataCheck::Fail(std::string_view field, std::string_view what) {
  error_ = file_ + ": field '" + prefix_ + std::string(field) + "': " + std::string(what);
  return false;
}

bool DataCheck::Int(const nlohmann::json& object, std::string_view field, int min, int max, int& out) {
  auto it = object.find(field);
  std::string range = "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (it == object.end()) return Fail(field, "is missing (" + range + ")");
  if (!it->is_number_integer()) return Fail(field, range + ", not " + Show(*it));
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
  if (!it->is_array()) return Fail(field, "must be a list of numbers, not " + Show(*it));
  if (count >= 0 && it->size() != static_cast<size_t>(count)) {
    return Fail(field, "must hold " + std::to_string(count) + " numbers, not " + std::to_string(it->size()));
  }
  out.clear();
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& v = (*it)[i];
    std::string item = std::string(field) + "[" + std::to_string(i) + "]";
    if (!v.is_number()) return Fail(item, "must be a number, not " + Show(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > max) {
      return Fail(item, "must be a number from " + Number(min) + " to " + Number(max) + ", not " + Show(v));
    }
    out.push_back(static_cast<float>(d));
  }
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
    if (!(*it)[i].is_string()) return Fail(std::string(field) + "[" + std::to_string(i) + "]", "must be a text");
    out.push_back((*it)[i].get<std::string>());
  }
  return true;
}
