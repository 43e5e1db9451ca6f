// The window's first size: the largest 16:9 that fits the display's usable area, or the size
// and mode the player left it in, and a clear line in place of a broken window when what was
// saved cannot be used.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "render/logic/WindowFit.h"

TEST(WindowFit, TheFittedSizeIsTheLargest16By9InsideTheUsableAreaUpTo1920By1080) {
  struct Case {
    int usableW, usableH;
    int w, h;
  };
  const Case cases[] = {
      {800, 600, 800, 450},        // 4:3: as wide as it goes
      {1280, 720, 1280, 720},      // the display's own 16:9
      {1366, 738, 1312, 738},      // a task bar takes 30 rows of a 1366 x 768 screen
      {1920, 1080, 1920, 1080},
      {2560, 1080, 1920, 1080},    // 21:9: no larger than 1920 x 1080
      {3840, 2160, 1920, 1080},
      {1000, 2000, 992, 558},      // a portrait screen
      {0, 0, 16, 9},               // a display that reports nothing usable still gets a window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.usableW << "x" << c.usableH);
    const WindowPlacement p = WindowFit::Fitted(c.usableW, c.usableH);
    EXPECT_EQ(p.width, c.w);
    EXPECT_EQ(p.height, c.h);
    EXPECT_EQ(p.width * 9, p.height * 16);
    EXPECT_FALSE(p.fullscreen);
  }
}

TEST(WindowFit, ASavedSizeInRangeIsKeptAndAnythingElseGivesTheFittedSizeAndOneLine) {
  using V = WindowFit::SavedValue;
  const V none{};
  auto whole = [](int v) { return V{v, true}; };
  const V notANumber{std::nullopt, true};  // the store holds a float under the key
  struct Case {
    const char* what;
    V w, h, full;
    WindowPlacement want;
    const char* problem;  // a part of the line, or "" for none
  };
  // On a 1920 x 1080 display with 1920 x 1040 usable (the fitted size 1840 x 1035).
  const Case cases[] = {
      {"nothing saved", none, none, none, {1840, 1035, false}, ""},
      {"a window of 1024 x 768", whole(1024), whole(768), whole(0), {1024, 768, false}, ""},
      {"full screen, over a window of 1280 x 720", whole(1280), whole(720), whole(1), {1280, 720, true}, ""},
      {"full screen alone", none, none, whole(1), {1840, 1035, true}, ""},
      {"the smallest size", whole(800), whole(600), none, {800, 600, false}, ""},
      {"the display's whole size", whole(1920), whole(1080), none, {1920, 1080, false}, ""},
      {"too narrow", whole(799), whole(600), none, {1840, 1035, false}, "799 x 600 is smaller than 800 x 600"},
      {"too low", whole(1024), whole(200), whole(1), {1840, 1035, true}, "1024 x 200 is smaller than 800 x 600"},
      {"negative", whole(-5), whole(-5), none, {1840, 1035, false}, "smaller than 800 x 600"},
      {"wider than the display", whole(2560), whole(1080), none, {1840, 1035, false},
       "2560 x 1080 is larger than the display's 1920 x 1080"},
      {"a float", notANumber, whole(720), none, {1840, 1035, false}, "is not a number"},
      {"half of it", whole(1280), none, none, {1840, 1035, false}, "half missing"},
      {"a float mode", whole(1280), whole(720), notANumber, {1280, 720, false}, "mode is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string problem = "left over";
    const WindowPlacement p = WindowFit::Choose(c.w, c.h, c.full, 1920, 1080, 1920, 1040, problem);
    EXPECT_EQ(p, c.want);
    if (*c.problem) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
      if (p.width == 1840) {
        EXPECT_NE(problem.find("opens at 1840 x 1035"), std::string::npos) << problem;
      }
    } else {
      EXPECT_EQ(problem, "");
    }
  }
  // An 800 x 600 display fits 800 x 450, below the least size: that size, saved, is kept
  // without a word; a smaller one is not.
  std::string problem;
  EXPECT_EQ(WindowFit::Choose(whole(800), whole(450), none, 800, 600, 800, 600, problem),
            (WindowPlacement{800, 450, false}));
  EXPECT_EQ(problem, "");
  EXPECT_EQ(WindowFit::Choose(whole(640), whole(360), none, 800, 600, 800, 600, problem),
            (WindowPlacement{800, 450, false}));
  EXPECT_NE(problem.find("640 x 360 is smaller than 800 x 600"), std::string::npos) << problem;
}
