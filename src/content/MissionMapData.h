// The mission map as designer data (mission_map.json): its pages, and for each mission its
// label, where its pin sits on its page, and its difficulty in stars; the three faces and the
// two label colours.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

struct MissionMapFace {
  std::string sprite;  // the sprite's name
  Color color;         // the badge's colour
};

struct MissionMapPage {
  std::string title;  // the district the page shows
  int missions = 3;   // how many missions it holds; equals the page size
};

struct MissionMapData {
  int group = 3;                        // missions on a page [>= 1]
  std::vector<MissionMapPage> pages;    // in mission order; together they hold every mission
  std::vector<std::string> labels;      // one per mission index, at least
  std::vector<Vector2> markers;         // pin of each mission, reference pixels from its page's centre
  std::vector<int> stars;               // difficulty of each mission [1, MaxStars]
  MissionMapFace completed;
  MissionMapFace next;
  MissionMapFace locked;
  Color BlurTextColor;     // label of a locked mission
  Color NonBlurTextColor;  // label of a completed or next mission
};

namespace MissionMapFile {

inline constexpr std::string_view FileName = "mission_map.json";
inline constexpr int MaxStars = 3;
// Where a pin may sit, in reference pixels from its page's centre: far enough inside the page
// that its ring, label and stars fit below the page's title.
inline constexpr float MarkerMaxX = 580;  // either side of the centre
inline constexpr float MarkerMinY = -150;
inline constexpr float MarkerMaxY = 120;

// Parses and checks a mission map: a page size of at least 1, every page holding exactly that
// many missions, the pages holding the fifteen missions, labels, markers and stars at least one
// per mission, pins on their page, stars 1 to 3, colours 0 to 1, no unknown field. On error
// returns nullopt and `error` names the file, the field and what is wrong.
std::optional<MissionMapData> Parse(std::string_view json, std::string_view fileName, std::string& error);
// The map carried in the game; nullopt and one error line when the file is missing or bad.
std::optional<MissionMapData> Load();

}  // namespace MissionMapFile
