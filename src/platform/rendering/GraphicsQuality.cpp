#include "platform/rendering/GraphicsQuality.h"

#include <algorithm>

#include "platform/Application.h"

namespace {
// Level 0 must hold 60 frames a second on a software renderer at 1280 x 720; each level
// above spends more on the picture and the street.
constexpr QualityLevelSettings kLevels[QualitySettings::LevelCount] = {
    {"Fastest", 0.5f, false, 0, 0.0f, 120.0f, 0, false, 16},
    {"Fast", 0.75f, false, 0, 0.0f, 180.0f, 0, true, 24},
    {"Simple", 1.0f, false, 0, 0.0f, 220.0f, 0, true, 40},
    {"Good", 1.0f, true, 1024, 60.0f, 260.0f, 0, true, 64},
    {"Beautiful", 1.0f, true, 2048, 90.0f, 500.0f, 4, true, 80},
    {"Fantastic", 1.0f, true, 2048, 120.0f, 800.0f, 8, true, 100},
};
}  // namespace

const QualityLevelSettings& GraphicsQuality::ForLevel(int level) {
  return kLevels[std::clamp(level, 0, QualitySettings::LevelCount - 1)];
}

const QualityLevelSettings& GraphicsQuality::Current() { return ForLevel(QualitySettings::GetQualityLevel()); }
