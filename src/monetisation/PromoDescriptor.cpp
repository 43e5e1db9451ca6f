#include "monetisation/PromoDescriptor.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/Debug.h"

namespace {

using Json = nlohmann::json;

// A 32-bit whole number, from a JSON number or from a string holding one; anything else is 0.
int ReadVersion(const Json& node) {
  constexpr long long kMin = std::numeric_limits<int>::min();
  constexpr long long kMax = std::numeric_limits<int>::max();
  if (node.is_number_unsigned()) {
    const auto v = node.get<unsigned long long>();
    return v <= static_cast<unsigned long long>(kMax) ? static_cast<int>(v) : 0;
  }
  if (node.is_number_integer()) {
    const auto v = node.get<long long>();
    return v >= kMin && v <= kMax ? static_cast<int>(v) : 0;
  }
  if (node.is_number_float()) {
    const double v = node.get<double>();
    const bool whole = std::isfinite(v) && std::floor(v) == v;
    return whole && v >= static_cast<double>(kMin) && v <= static_cast<double>(kMax) ? static_cast<int>(v) : 0;
  }
  if (node.is_string()) {
    const auto& text = node.get_ref<const std::string&>();
    int v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    return ec == std::errc() && ptr == end ? v : 0;
  }
  return 0;
}

std::optional<std::string> ReadText(const Json& item, const char* key) {
  if (!item.is_object()) return std::nullopt;
  auto it = item.find(key);
  if (it == item.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

PromoAppItem ParseItem(const Json& node) {
  return {ReadText(node, "AppTitle"), ReadText(node, "IconUrl"), ReadText(node, "Id")};
}

}  // namespace

std::optional<PromoDescriptor> PromoDescriptor::Parse(std::string_view json, std::string_view logPrefix) {
  // No exceptions: a bad document comes back discarded.
  const Json root = Json::parse(json.begin(), json.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    Debug::LogError(std::string(logPrefix) + "Json parse error");
    return std::nullopt;
  }
  PromoDescriptor descriptor;
  if (auto it = root.find(KEY_VERSION); it != root.end()) descriptor.Version = ReadVersion(*it);
  const auto list = root.find(std::string(KEY_APPLIST) + KEY_ANDROID);
  if (list != root.end() && list->is_array()) {
    if (list->size() > static_cast<std::size_t>(kMaxApps)) {
      Debug::LogError(std::string(logPrefix) + "descriptor lists " + std::to_string(list->size()) +
                      " apps; only the first " + std::to_string(kMaxApps) + " are used");
    }
    for (const Json& node : *list) {
      if (descriptor.Items.size() == static_cast<std::size_t>(kMaxApps)) break;
      descriptor.Items.push_back(ParseItem(node));
    }
  }
  descriptor.AppsCount = static_cast<int>(descriptor.Items.size());
  return descriptor;
}
