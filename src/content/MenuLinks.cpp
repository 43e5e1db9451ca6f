/*
 * Turns the text of the links file into a checked set of addresses, all or nothing. Load passes
 * the file's text to Parse, which fills the fields one after another, runs each through
 * IsWebAddress and stops at the first fault, so a caller gets either four usable links or nullopt.
 */
#include "content/MenuLinks.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "content/DataCheck.h"

namespace MenuLinksData {

bool IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // The host ends at the first slash, question mark or hash; with none of them, it is the whole
  // rest.
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return false;
  // Without the unsigned cast, bytes of 0x80 and above could be negative and count as control
  // characters.
  return std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
  });
}

std::optional<MenuLinks> Parse(std::string_view json, std::string_view fileName, std::string& error) {
  DataCheck check(fileName);
  nlohmann::json doc;
  MenuLinks links;
  auto fail = [&]() -> std::optional<MenuLinks> {
    error = check.Error();
    return std::nullopt;
  };
  if (!check.Parse(json, doc, {"PrivacyPolicyURL", "TermsAndConditionsURL", "PlaystoreAccountURL", "StoreDetailsURL"})) {
    return fail();
  }
  struct Field {
    const char* name;
    std::string* out;
  };
  const Field fields[] = {
      {"PrivacyPolicyURL", &links.PrivacyPolicyURL},
      {"TermsAndConditionsURL", &links.TermsAndConditionsURL},
      {"PlaystoreAccountURL", &links.PlaystoreAccountURL},
      {"StoreDetailsURL", &links.StoreDetailsURL},
  };
  for (const Field& f : fields) {
    if (!check.String(doc, f.name, *f.out)) return fail();
    if (!IsWebAddress(*f.out)) {
      check.Fail(f.name, "must be an http or https address with a host and no spaces, not '" + *f.out + "'");
      return fail();
    }
  }
  // A package id is appended directly, so nothing may follow the equals sign.
  if (!links.StoreDetailsURL.ends_with(StoreDetailsPath)) {
    check.Fail("StoreDetailsURL", "must end in '" + std::string(StoreDetailsPath) + "', which the package id follows");
    return fail();
  }
  return links;
}

std::optional<MenuLinks> Load() {
  return DataCheck::Load(FileName, [](std::string_view text, std::string& error) { return Parse(text, FileName, error); });
}

}  // namespace MenuLinksData
