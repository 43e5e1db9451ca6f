// The promotion descriptor: the list of the maker's other apps that the promotion window, the
// promotion tile and the more-apps page show, parsed from its JSON text.
//
//   { "Version": 6,                       a whole number, or a string holding one; else 0
//     "AppsList-Android": [               missing or not a list: no apps
//       { "AppTitle": "...", "IconUrl": "https://...png", "Id": "com.maker.app" }, ... ] }
//
// Keys are case-sensitive; other keys are ignored; a missing or non-text app key reads as none;
// of a key given twice, the later one counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PromoAppItem {
  std::optional<std::string> AppTitle;  // shown by the more-apps page
  std::optional<std::string> IconUrl;   // the app's icon (PNG)
  std::optional<std::string> Id;        // the app's store package id
};

struct PromoDescriptor {
  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_IOS = "-iOS";  // the other platform's list; never read
  static constexpr const char* KEY_ANDROID = "-Android";
  // Apps taken from one descriptor; the rest of a longer list is dropped with an error line.
  static constexpr int kMaxApps = 64;
  // Objects and lists inside one another, the top level counted; a deeper text is refused.
  static constexpr int kMaxDepth = 32;

  int AppsCount = 0;  // always Items.size() after parsing [Limit: 0..kMaxApps]
  int Version = 0;
  std::vector<PromoAppItem> Items;  // in list order: an app's position is its icon number

  // Parses descriptor text as it streams past, holding only the apps it keeps. Text that is not
  // JSON or whose top level is not an object gives nullopt after the error line `logPrefix` +
  // "Json parse error"; text holding a NUL byte or nested deeper than kMaxDepth gives nullopt
  // after that line followed by ": " and the reason.
  static std::optional<PromoDescriptor> Parse(std::string_view json, std::string_view logPrefix);
};
