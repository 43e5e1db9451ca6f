// Pictures of the menus, drawn by our own code when a scene is built: rating stars, the mission
// map's badges and its selection ring, plain discs. RGBA textures with soft edges, transparent around.
#pragma once

#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/Sprite.h"

namespace MenuSprites {

enum class Badge { Check, Play, Lock };

inline constexpr int StarPixels = 96;   // width and height of a star texture
inline constexpr int BadgePixels = 128; // width and height of a badge or ring texture

// A five-pointed star: gold when `filled`, else an outline on a dim inside.
std::shared_ptr<const Sprite> Star(bool filled);
// A round badge of `color` with a white symbol: a tick, a play arrow or a padlock.
std::shared_ptr<const Sprite> MissionBadge(const std::string& name, Color color, Badge symbol);
// A plain disc of `color`: wheels, hubs.
std::shared_ptr<const Sprite> Disc(const std::string& name, Color color);
// A ring of `color`, to circle the selected mission.
std::shared_ptr<const Sprite> Ring(const std::string& name, Color color);

}  // namespace MenuSprites
