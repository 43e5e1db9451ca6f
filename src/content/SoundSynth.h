// Every sound of the game, made by our own code when first asked for (no sound files). The
// clips are made once per process and shared; content looks them up by name.
#pragma once

#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

class AudioClip;
class SceneBuild;

// The names content uses.
namespace Sounds {
inline constexpr std::string_view EngineHum = "EngineHum";  // loops; the vehicle sets its pitch from engine speed
inline constexpr std::string_view Click = "Click";          // UI buttons
inline constexpr std::string_view Type1 = "Type1";          // briefing typewriter, bright tick
inline constexpr std::string_view Type2 = "Type2";          // briefing typewriter, dull tick
inline constexpr std::string_view Horn = "Horn";            // two-tone bus horn
inline constexpr std::string_view DoorHiss = "DoorHiss";    // pneumatic door
inline constexpr std::string_view Thud = "Thud";            // a hit: pedestrian, prop
inline constexpr std::string_view Cheer = "Cheer";          // mission complete
inline constexpr std::string_view RingFill = "RingFill";    // loops while a zone's ring fills
}  // namespace Sounds

class SoundSynth {
 public:
  // The shared clip of that name, made on first use; null with one error line for a name
  // the game has no sound for.
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  // Every name Get knows, in a fixed order.
  static std::span<const std::string_view> Names();
  // Makes every clip now, so the first play of a scene does not pay for it.
  static void MakeAll();
  // Adds a load slice for each named clip that makes it (once per process), so a scene whose
  // objects take the clip when they wake does not make it in its first frame.
  static void AddMakeSteps(SceneBuild& build, std::initializer_list<std::string_view> names);
  // A fresh, unshared copy of the named clip (the bank and the benchmark use it); null when
  // the name is unknown.
  static std::shared_ptr<const AudioClip> Make(std::string_view name);
};
