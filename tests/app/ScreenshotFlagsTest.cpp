// The window's command-line flags: --screenshot FILE.png and --after S, and what happens
// where no window can open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ProcessRunner.h"
#include "app/CommandLine.h"

// Parse returns an optional-like result and reports through `error`, which is printed if a case
// fails. The third case puts --after first and another flag in between, so neither the order nor
// the neighbours of the two flags may matter.
TEST(ScreenshotFlags, AScreenshotRunNamesItsFileAndWhenToTakeIt) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    double after;  // -1: not given
  };
  const Case cases[] = {
      {{"--screenshot", "menu.png"}, "menu.png", -1},
      {{"--screenshot", "/tmp/shots/Garage.PNG", "--after", "0"}, "/tmp/shots/Garage.PNG", 0},
      {{"--after", "7.5", "--scene", "Garage", "--screenshot", "g.png"}, "g.png", 7.5},
  };
  for (const Case& c : cases) {
    std::string error;
    auto cl = CommandLine::Parse(c.args, error);
    ASSERT_TRUE(cl) << error;
    // The next line dereferences the file name, so the test has to stop here when none was kept.
    ASSERT_TRUE(cl->screenshot);
    EXPECT_EQ(cl->screenshot->string(), c.file);
    // A negative `after` marks a case that gave no --after. Zero is a real value: "--after 0" has
    // to come back as 0 and not as unset.
    if (c.after < 0) {
      EXPECT_FALSE(cl->screenshotAfter);
    } else {
      // value_or(-1) turns a missing time into a plain mismatch, such as -1 against 7.5, instead
      // of a read of an empty optional.
      EXPECT_DOUBLE_EQ(cl->screenshotAfter.value_or(-1), c.after);
    }
  }
}

TEST(ScreenshotFlags, BadScreenshotFlagsAreUsageErrorsNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // `named` is the text the error has to contain: the offending value where there is one,
  // otherwise the flag at fault. For "--after 3" alone that is --screenshot, the flag that is
  // absent.
  const Case cases[] = {
      {{"--screenshot"}, "--screenshot"},
      {{"--screenshot", "menu.jpg"}, "menu.jpg"},
      {{"--screenshot", ".png"}, ".png"},
      {{"--screenshot", "a.png", "--after", "-1"}, "-1"},
      {{"--screenshot", "a.png", "--after", "soon"}, "soon"},
      {{"--after", "3"}, "--screenshot"},
      {{"--headless", "--screenshot", "a.png"}, "--headless"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(CommandLine::Parse(c.args, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
  }
}

TEST(ScreenshotFlags, AQualityLevelFrom0To5CanBeChosenAndAnythingElseIsAUsageError) {
  for (int level : {0, 3, 5}) {
    std::string error;
    auto cl = CommandLine::Parse({"--quality", std::to_string(level)}, error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->quality, level);
  }
  std::string error;
  auto plain = CommandLine::Parse({}, error);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->quality) << "unset: the game's own default";
  // These lie just past either end of the range, or are a word, a fraction and an empty value.
  for (const char* bad : {"6", "-1", "high", "2.5", ""}) {
    EXPECT_FALSE(CommandLine::Parse({"--quality", bad}, error)) << bad;
    EXPECT_NE(error.find("--quality"), std::string::npos) << error;
  }
  // The flag stands last here, with no value after it at all.
  EXPECT_FALSE(CommandLine::Parse({"--quality"}, error));
}

TEST(ScreenshotFlags, AScreenshotRunCanPressButtonsInTurnOnTheWayToItsPage) {
  std::string error;
  auto cl = CommandLine::Parse({"--screenshot", "more.png", "--press", "PrivacyPolicyAccept", "--press", "MoreAppsButton"},
                               error);
  ASSERT_TRUE(cl) << error;
  // The whole list is compared, so the order counts as well as the names: the presses have to stay
  // in command-line order.
  EXPECT_EQ(cl->press, (std::vector<std::string>{"PrivacyPolicyAccept", "MoreAppsButton"}));
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case bad[] = {
      {{"--press", "Play"}, "--screenshot"},  // a played game is the player's to press
      {{"--screenshot", "a.png", "--press", ""}, "--press"},
      {{"--screenshot", "a.png", "--press"}, "--press"},
  };
  for (const Case& c : bad) {
    EXPECT_FALSE(CommandLine::Parse(c.args, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(ScreenshotFlags, WithoutADisplayAScreenshotFailsWithOneLineAndPlayFallsBackToTheDemo) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  const auto data = std::filesystem::temp_directory_path() / ("citybus-shot-" + std::to_string(getpid()));
  // env -u drops both display variables for the child alone, so the run finds no display even when
  // the tests themselves are started on a desktop.
  const std::vector<std::string> noDisplay = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", CITYBUS_EXE};
  std::vector<std::string> shot = noDisplay;
  shot.insert(shot.end(), {"--screenshot", (data / "x.png").string(), "--data-dir", data.string()});
  ProcessResult r = RunProcess(shot, 60);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("--screenshot needs a display"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(data / "x.png"));

  std::vector<std::string> play = noDisplay;
  play.insert(play.end(), {"--seconds", "1", "--data-dir", data.string()});
  r = RunProcess(play, 60);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("no display found"), std::string::npos) << r.err;
  // The checks above are EXPECTs, which let the test go on, so the directory is removed after a
  // failed check too.
  std::filesystem::remove_all(data);
}
