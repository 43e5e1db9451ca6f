// Where the main menu's and the rate-us dialog's links lead (menu_links.json): the privacy
// policy, the terms, the maker's page in the store, and the store page of an app.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct MenuLinks {
  std::string PrivacyPolicyURL;
  std::string TermsAndConditionsURL;
  std::string PlaystoreAccountURL;
  // The store's page of an app, up to its package id: ends in "/store/apps/details?id=".
  std::string StoreDetailsURL;
};

namespace MenuLinksData {

inline constexpr std::string_view FileName = "menu_links.json";
inline constexpr std::string_view StoreDetailsPath = "/store/apps/details?id=";

// Parses and checks the text of a links file: every address http or https with a host and no
// spaces, the store page ending in StoreDetailsPath, no unknown field. On error returns nullopt
// and `error` names the file, the field and what is wrong.
std::optional<MenuLinks> Parse(std::string_view json, std::string_view fileName, std::string& error);
// The links carried in the game; nullopt and one error line when the file is missing or bad.
std::optional<MenuLinks> Load();

// An absolute http or https address with a host and without spaces or control characters.
bool IsWebAddress(std::string_view url);

}  // namespace MenuLinksData
