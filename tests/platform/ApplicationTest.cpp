// External links: only http and https addresses, whatever the case of their scheme, reach the
// system's browser; anything else is refused with one line.
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Debug.h"

TEST(ApplicationLinks, OnlyWebAddressesOpenAndTheirSchemeIsReadWithoutRegardToCase) {
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=com.a", true},
      {"HTTPS://play.google.com/store/apps/details?id=com.a", true},
      {"Http://example.org/", true},
      {"file:///etc/passwd", false},
      {"FILE:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://example.org/a b", false},  // one argument for another program: no spaces
      {"http://", false},
  };
  for (const Case& c : cases) {
    Application::Reset();
    LogCapture log;
    EXPECT_EQ(Application::OpenURL(c.url), c.opens) << c.url;
    EXPECT_EQ(Application::OpenedUrls(), c.opens ? std::vector<std::string>{c.url} : std::vector<std::string>{})
        << c.url;
    EXPECT_EQ(log.CountErrors(), c.opens ? 0 : 1) << c.url;
  }
  Application::Reset();
}
