// External links: only http and https addresses, whatever the case of their scheme, reach the
// system's browser; anything else is refused with one line.
#include "platform/Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

namespace {
// Children of this process that have ended and were never waited for, read from /proc.
int ZombieChildren() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, so read after its last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid() && state == 'Z') ++zombies;
  }
  return zombies;
}
}  // namespace

TEST(ApplicationLinks, TheLinkOpenerIsWaitedForOnceItEndsAndLeavesNoZombie) {
  // An opener that hands the address on and ends a moment later, as xdg-open does: had it
  // ended before OpenURL returned, OpenURL itself would have waited for it, and there would be
  // nothing left for a frame to clear.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("citybus-opener-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path opener = dir / "opener";
  std::ofstream(opener) << "#!/bin/sh\nsleep 0.3\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  Application::Reset();
  Application::SetOpenLinksExternally(true);
  Application::SetLinkOpener(opener.string());
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Application::OpenURL("https://example.org/" + std::to_string(i)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300)) << "nothing waits for it";
  // Once they end, the openers stay unwaited for until a frame reaps them (on a busy machine
  // the last may take a while to end: up to 10 s).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ZombieChildren() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ZombieChildren(), 3) << "ended and not yet waited for: what a frame then clears";
  Application::ReapLinkOpeners();
  EXPECT_EQ(ZombieChildren(), 0);
  Application::Reset();
  std::filesystem::remove_all(dir);
}
