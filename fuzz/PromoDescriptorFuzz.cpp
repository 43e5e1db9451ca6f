// Any text fed to the promotion descriptor parser: it must never crash, and what it gives back
// keeps its promises. A failure is exactly one line starting "Json parse error"; a descriptor
// holds at most kMaxApps apps and counts them right. Within the parser's own limits (no NUL
// byte, no deeper nesting than kMaxDepth) it reads exactly what the whole document, parsed
// into a tree, says.
#include <cmath>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "monetisation/PromoDescriptor.h"
#include "platform/Debug.h"

namespace {

using Json = nlohmann::json;

// Gives the version number the tree implies, or 0 for whatever an int cannot hold exactly: 3 and
// 3.0 give 3, while 3.5, 2147483648, true and null give 0.
int TreeVersion(const Json& node) {
  constexpr long long kMin = std::numeric_limits<int>::min();
  constexpr long long kMax = std::numeric_limits<int>::max();
  // Tested before the signed case because is_number_integer() is true for unsigned values too:
  // 18446744073709551615 read as a signed number would wrap to -1 and pass the range check.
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
    // The whole string has to be the number: "12" gives 12, while "12a", " 12", "" and an
    // overflowing number give 0.
    return ec == std::errc() && ptr == end ? v : 0;
  }
  return 0;
}

// An absent key and a value that is not a string both give nullopt, which stays distinct from an
// empty string when SameItem compares the optionals.
std::optional<std::string> TreeText(const Json& item, const char* key) {
  if (!item.is_object()) return std::nullopt;
  auto it = item.find(key);
  if (it == item.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Counts nested containers, so a scalar is 0, {} is 1 and {"a":[1]} is 2.
int Depth(const Json& node) {
  int deepest = 0;
  if (node.is_structured()) {
    for (const Json& child : node) deepest = std::max(deepest, Depth(child));
    return deepest + 1;
  }
  return 0;
}

// The descriptor read from the whole document as a tree; `listed` is the length of its app list.
std::optional<PromoDescriptor> TreeRead(std::string_view text, std::size_t& listed, int& depth) {
  // With exceptions turned off, malformed text comes back as a discarded value. On that return
  // `listed` and `depth` keep what the caller set.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  depth = Depth(root);
  PromoDescriptor d;
  if (auto it = root.find(PromoDescriptor::KEY_VERSION); it != root.end()) d.Version = TreeVersion(*it);
  listed = 0;
  const auto list = root.find(std::string(PromoDescriptor::KEY_APPLIST) + PromoDescriptor::KEY_ANDROID);
  if (list != root.end() && list->is_array()) {
    listed = list->size();
    for (const Json& node : *list) {
      // Stops copying at the cap, while `listed` keeps the full length for the check on the logged
      // line.
      if (d.Items.size() == static_cast<std::size_t>(PromoDescriptor::kMaxApps)) break;
      d.Items.push_back({TreeText(node, "AppTitle"), TreeText(node, "IconUrl"), TreeText(node, "Id")});
    }
  }
  return d;
}

bool SameItem(const PromoAppItem& a, const PromoAppItem& b) {
  return a.AppTitle == b.AppTitle && a.IconUrl == b.IconUrl && a.Id == b.Id;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Debug::SetEchoToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Has to exist before Parse runs, since the checks below count the records of this one call.
  LogCapture log;
  const std::optional<PromoDescriptor> descriptor = PromoDescriptor::Parse(text, "Fuzz: ");
  const bool hasNul = text.find('\0') != std::string_view::npos;
  std::size_t listed = 0;
  int depth = 0;
  const std::optional<PromoDescriptor> tree = hasNul ? std::nullopt : TreeRead(text, listed, depth);
  if (!descriptor) {
    if (log.Records().size() != 1 || log.Records()[0].text.rfind("Fuzz: Json parse error", 0) != 0) __builtin_trap();
    const std::string& line = log.Records()[0].text;
    // The bare message, with no reason after it, is accepted only for NUL-free text that the tree
    // reader refuses as well.
    if (line == "Fuzz: Json parse error" && (hasNul || tree)) __builtin_trap();
    if (line.find("NUL byte") != std::string::npos && !hasNul) __builtin_trap();
    // `depth` means something only when a tree was built; text that is malformed as well as deep
    // has none, so the parser may report either problem.
    if (line.find("nested deeper") != std::string::npos && tree && depth <= PromoDescriptor::kMaxDepth) {
      __builtin_trap();
    }
    return 0;
  }
  if (descriptor->AppsCount < 0 || descriptor->AppsCount > PromoDescriptor::kMaxApps ||
      descriptor->AppsCount != static_cast<int>(descriptor->Items.size())) {
    __builtin_trap();
  }
  // The sizes are compared before the loop below, which indexes both lists with one counter.
  if (hasNul || !tree || depth > PromoDescriptor::kMaxDepth || tree->Version != descriptor->Version ||
      tree->Items.size() != descriptor->Items.size()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < tree->Items.size(); ++i) {
    if (!SameItem(tree->Items[i], descriptor->Items[i])) __builtin_trap();
  }
  // A list of exactly kMaxApps must log nothing; one app more must log a single line that gives
  // the full length, not the shortened one.
  const bool cutLine = log.ContainsError("Fuzz: descriptor lists " + std::to_string(listed) + " apps");
  if (cutLine != (listed > static_cast<std::size_t>(PromoDescriptor::kMaxApps)) ||
      log.Records().size() != (cutLine ? 1u : 0u)) {
    __builtin_trap();
  }
  return 0;
}
