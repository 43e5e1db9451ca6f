// "Gallery": a plaza showing every generated mesh under the sun, a bus driving a circle on
// fixed steps (so interpolation shows), people walking, waiting, seated and run over, and an
// orbiting camera. The front end's drawing is checked on it, by eye and in the screenshot
// test; the game never loads it.
#pragma once

namespace GalleryScene {

inline constexpr const char* kName = "Gallery";
// Adds the scene to the scene registry.
void Register();

}  // namespace GalleryScene
