#include "content/MenuLinks.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "content/ContentData.h"
#include "content/DataCheck.h"
#include "platform/Debug.h"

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
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  if (host.empty()) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
  });
}

std::optional<MenuLinks> Parse(std::string_view json, std::string_view fileName, std::string& error) {
  DataCheck check(fileName);
  nlohmann::json doc;
  if (!check.Parse(json, doc)) {
    error = check.Error();
    return std::nullopt;
  }
  MenuLinks links;
  auto fail = [&](std::string_view field, const std::string& what) {
    check.Fail(field, what);
    error = check.Error();
    return std::nullopt;
  };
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
  // A misspelt field would otherwise leave its link missing without a word.
  for (const auto& item : doc.items()) {
    const std::string& key = item.key();
    const bool known = key == "note" || std::any_of(std::begin(fields), std::end(fields),
                                                    [&](const Field& f) { return key == f.name; });
    if (!known) return fail(key, "is not a field of this file");
  }
  for (const Field& f : fields) {
    if (!check.String(doc, f.name, *f.out)) {
      error = check.Error();
      return std::nullopt;
    }
    if (!IsWebAddress(*f.out)) {
      return fail(f.name, "must be an http or https address with a host and no spaces, not '" + *f.out + "'");
    }
  }
  if (!links.StoreDetailsURL.ends_with(StoreDetailsPath)) {
    return fail("StoreDetailsURL", "must end in '" + std::string(StoreDetailsPath) + "', which the package id follows");
  }
  return links;
}

std::optional<MenuLinks> Load() {
  const std::optional<std::string> text = ContentData::Read(FileName);
  if (!text) return std::nullopt;  // ContentData said which file
  std::string error;
  std::optional<MenuLinks> links = Parse(*text, FileName, error);
  if (!links) Debug::LogError(error);
  return links;
}

}  // namespace MenuLinksData
