// The target's colour, shared by the beacon and the minimap: each stop its own, stops past the
// list the last one's, the finish its own.
#include <gtest/gtest.h>

#include "game/MissionStatus.h"
#include "mission/TargetColors.h"

namespace {

const Color kYellow{1, 0.8f, 0.1f, 1}, kBlue{0.25f, 0.6f, 1, 1}, kGreen{0.25f, 1, 0.4f, 1};

TEST(TargetColors, EachStopWearsItsOwnStopsPastTheListTheLastAndTheFinishItsOwn) {
  TargetColors colors;
  colors.stops = {kYellow, kBlue};
  colors.finish = kGreen;
  struct Case {
    int stop, stops;
    Color expected;
    const char* what;
  };
  const Case cases[] = {
      {0, 2, kYellow, "the first stop"},
      {1, 2, kBlue, "the second stop"},
      {2, 2, kGreen, "every stop served: the finish"},
      {3, 5, kBlue, "a stop past the list takes the last colour"},
      {0, 0, kGreen, "a mission without stops drives to the finish"},
  };
  for (const Case& c : cases) {
    MissionStatus status;
    status.stop = c.stop;
    status.stops = c.stops;
    EXPECT_EQ(colors.ForTarget(status), c.expected) << c.what;
  }
  colors.stops.clear();
  MissionStatus first;
  first.stops = 2;
  EXPECT_EQ(colors.ForTarget(first), kGreen) << "no stop colours: every target wears the finish's";
}

}  // namespace
