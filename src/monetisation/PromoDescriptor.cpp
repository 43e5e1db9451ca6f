#include "monetisation/PromoDescriptor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/Debug.h"

namespace {

using Json = nlohmann::json;

constexpr long long kMinVersion = std::numeric_limits<int>::min();
constexpr long long kMaxVersion = std::numeric_limits<int>::max();

// A version is a 32-bit whole number, from a JSON number or from a string holding one;
// anything else reads as 0.
int VersionOf(std::uint64_t v) { return v <= static_cast<std::uint64_t>(kMaxVersion) ? static_cast<int>(v) : 0; }
int VersionOf(std::int64_t v) { return v >= kMinVersion && v <= kMaxVersion ? static_cast<int>(v) : 0; }
int VersionOf(double v) {
  const bool whole = std::isfinite(v) && std::floor(v) == v;
  return whole && v >= static_cast<double>(kMinVersion) && v <= static_cast<double>(kMaxVersion) ? static_cast<int>(v)
                                                                                                 : 0;
}
int VersionOf(const std::string& text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  return ec == std::errc() && ptr == end ? v : 0;
}

// Reads the descriptor as the JSON streams past, keeping only what PromoDescriptor holds. No
// document tree is built: a long or deep text costs its first kMaxApps apps and, at most, about
// its own size again (the JSON reader's copy of what it is reading). It reads as the whole
// document would: a later duplicate key replaces an earlier one, and a value of the wrong type
// leaves the field at its default. The lower-case methods are nlohmann's SAX interface.
class DescriptorReader {
 public:
  PromoDescriptor descriptor;
  std::size_t listedApps = 0;  // the whole length of the app list, beyond kMaxApps too
  std::string refusal;         // why the reader stopped the parse itself; empty: it did not

  bool null() { return Scalar(); }
  bool boolean(bool) { return Scalar(); }
  bool number_integer(Json::number_integer_t v) { return Scalar([v] { return VersionOf(std::int64_t{v}); }); }
  bool number_unsigned(Json::number_unsigned_t v) { return Scalar([v] { return VersionOf(std::uint64_t{v}); }); }
  bool number_float(Json::number_float_t v, const Json::string_t&) {
    return Scalar([v] { return VersionOf(double{v}); });
  }
  bool string(Json::string_t& v) {
    if (pending_ == Slot::Version) return Scalar([&v] { return VersionOf(v); });
    if (text_) *text_ = std::move(v);
    return Scalar();
  }
  bool binary(Json::binary_t&) { return Scalar(); }

  bool start_object(std::size_t) { return Open(Level::Item); }
  bool start_array(std::size_t) { return Open(Level::List); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(Json::string_t& name) {
    pending_ = Slot::None;
    text_ = nullptr;
    if (stack_.back() == Level::Root) {
      if (name == PromoDescriptor::KEY_VERSION) {
        descriptor.Version = 0;
        pending_ = Slot::Version;
      } else if (name == appListKey_) {
        descriptor.Items.clear();
        listedApps = 0;
        pending_ = Slot::AppList;
      }
    } else if (stack_.back() == Level::Item) {
      PromoAppItem& item = descriptor.Items.back();
      if (name == "AppTitle") text_ = &item.AppTitle;
      if (name == "IconUrl") text_ = &item.IconUrl;
      if (name == "Id") text_ = &item.Id;
      if (text_) text_->reset();
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // What an open object or array is to the descriptor.
  enum class Level { Root, List, Item, Ignored };
  // What the next value in the innermost object or array is.
  enum class Slot { None, Version, AppList, AppEntry };

  // One more app in the list; only the first kMaxApps are kept.
  bool CountApp() {
    ++listedApps;
    if (descriptor.Items.size() == static_cast<std::size_t>(PromoDescriptor::kMaxApps)) return false;
    descriptor.Items.emplace_back();
    return true;
  }

  // A value that is not an object or an array; `version` reads it, should it be the version.
  bool Scalar() { return Scalar([] { return 0; }); }
  template <class VersionRead>
  bool Scalar(VersionRead version) {
    if (stack_.empty()) {
      refusal = "Json parse error";  // the top level must be an object
      return false;
    }
    if (pending_ == Slot::Version) descriptor.Version = version();
    if (pending_ == Slot::AppEntry) CountApp();  // an app that is not an object has no keys
    Next();
    return true;
  }

  bool Open(Level kind) {
    if (stack_.empty()) {
      if (kind != Level::Item) {
        refusal = "Json parse error";  // the top level must be an object
        return false;
      }
      stack_.push_back(Level::Root);
      return true;
    }
    if (stack_.size() == static_cast<std::size_t>(PromoDescriptor::kMaxDepth)) {
      refusal = "Json parse error: nested deeper than " + std::to_string(PromoDescriptor::kMaxDepth) + " levels";
      return false;
    }
    Level level = Level::Ignored;
    if (pending_ == Slot::AppList && kind == Level::List) level = Level::List;
    if (pending_ == Slot::AppEntry && CountApp() && kind == Level::Item) level = Level::Item;
    stack_.push_back(level);
    pending_ = level == Level::List ? Slot::AppEntry : Slot::None;
    text_ = nullptr;
    return true;
  }

  bool Close() {
    stack_.pop_back();
    Next();
    return true;
  }

  // After a value: a list of apps waits for its next entry; an object waits for its next key.
  void Next() {
    pending_ = !stack_.empty() && stack_.back() == Level::List ? Slot::AppEntry : Slot::None;
    text_ = nullptr;
  }

  const std::string appListKey_ = std::string(PromoDescriptor::KEY_APPLIST) + PromoDescriptor::KEY_ANDROID;
  std::vector<Level> stack_;  // open objects and arrays, outermost first [Limit: <= kMaxDepth]
  Slot pending_ = Slot::None;
  std::optional<std::string>* text_ = nullptr;  // the app key whose value comes next
};

}  // namespace

std::optional<PromoDescriptor> PromoDescriptor::Parse(std::string_view json, std::string_view logPrefix) {
  // The JSON reader takes a NUL byte for the end of the text: whatever followed it would be
  // passed over unread, and cached with the rest.
  if (json.find('\0') != std::string_view::npos) {
    Debug::LogError(std::string(logPrefix) + "Json parse error: the text holds a NUL byte");
    return std::nullopt;
  }
  DescriptorReader reader;
  if (!Json::sax_parse(json.begin(), json.end(), &reader)) {
    Debug::LogError(std::string(logPrefix) + (reader.refusal.empty() ? "Json parse error" : reader.refusal));
    return std::nullopt;
  }
  PromoDescriptor descriptor = std::move(reader.descriptor);
  if (reader.listedApps > static_cast<std::size_t>(kMaxApps)) {
    Debug::LogError(std::string(logPrefix) + "descriptor lists " + std::to_string(reader.listedApps) +
                    " apps; only the first " + std::to_string(kMaxApps) + " are used");
  }
  descriptor.AppsCount = static_cast<int>(descriptor.Items.size());
  return descriptor;
}
