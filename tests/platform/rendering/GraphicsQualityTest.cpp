// The quality levels trade picture and street life for speed, one step at a time.
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/rendering/GraphicsQuality.h"

// Comparing each level with the one below chains into an order over all levels. Draw distance and
// pedestrian count must rise strictly, so no two neighbours may match there; the other fields may
// stay level for a while.
TEST(GraphicsQualityLevels, EachLevelSpendsAtLeastAsMuchAsTheOneBelow) {
  for (int level = 1; level < QualitySettings::LevelCount; ++level) {
    SCOPED_TRACE(level);
    const QualityLevelSettings& lo = GraphicsQuality::ForLevel(level - 1);
    const QualityLevelSettings& hi = GraphicsQuality::ForLevel(level);
    EXPECT_GE(hi.renderScale, lo.renderScale);
    // On bools, >= means that once a level has shadows, no higher level may lose them.
    EXPECT_GE(hi.shadows, lo.shadows);
    EXPECT_GE(hi.shadowMapSize, lo.shadowMapSize);
    EXPECT_GE(hi.shadowDistanceMetres, lo.shadowDistanceMetres);
    EXPECT_GT(hi.drawDistanceMetres, lo.drawDistanceMetres);
    EXPECT_GE(hi.antiAliasingSamples, lo.antiAliasingSamples);
    EXPECT_GE(hi.skyReflections, lo.skyReflections);
    EXPECT_GT(hi.pedestrianCount, lo.pedestrianCount);
  }
  for (int level = 0; level < QualitySettings::LevelCount; ++level) {
    const QualityLevelSettings& q = GraphicsQuality::ForLevel(level);
    EXPECT_TRUE(q.renderScale >= 0.25f && q.renderScale <= 1.0f) << level;
    const int s = q.antiAliasingSamples;
    EXPECT_TRUE(s == 0 || s == 2 || s == 4 || s == 8) << level;
    // A level with shadows has a map to draw them in and a reach; one without has neither.
    EXPECT_EQ(q.shadows, q.shadowMapSize > 0) << level;
    EXPECT_EQ(q.shadows, q.shadowDistanceMetres > 0) << level;
    if (q.shadows) {
      // n & (n - 1) clears the lowest set bit: 2048 & 2047 is 0, but 1536 & 1535 leaves 1024.
      EXPECT_EQ(q.shadowMapSize & (q.shadowMapSize - 1), 0) << "a power of two: " << level;
    }
  }
  EXPECT_FALSE(GraphicsQuality::ForLevel(0).shadows) << "the fastest level draws no shadows";
  EXPECT_TRUE(GraphicsQuality::ForLevel(5).shadows);
  EXPECT_TRUE(GraphicsQuality::ForLevel(5).skyReflections);
}

TEST(GraphicsQualityLevels, OutOfRangeLevelsReadAsTheNearestAndCurrentFollowsTheSetting) {
  // Addresses are compared, so ForLevel must hand out its one stored entry, not an equal copy.
  // Index 5 is written out as the top level here, so adding levels means changing it.
  EXPECT_EQ(&GraphicsQuality::ForLevel(-3), &GraphicsQuality::ForLevel(0));
  EXPECT_EQ(&GraphicsQuality::ForLevel(99), &GraphicsQuality::ForLevel(5));
  // The level outlives this test, so it is put back at the end.
  const int before = QualitySettings::GetQualityLevel();
  for (int level : {0, 3, 5}) {
    QualitySettings::SetQualityLevel(level);
    EXPECT_EQ(&GraphicsQuality::Current(), &GraphicsQuality::ForLevel(level));
  }
  QualitySettings::SetQualityLevel(before);
}
