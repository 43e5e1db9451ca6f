// The table of every saved key: key texts, composed keys, flag conventions, first-run paint.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace PrefKeys {

// ---- plain keys (all integers) ----
inline constexpr std::string_view SelectedCar = "SelectedCar";          // garage pick, vehicle index
inline constexpr std::string_view SelectedLevel = "SelectedLevel";      // mission to play [0, 14]
inline constexpr std::string_view UnlockedMission = "UnlockedMission";  // newest playable mission [0, 14]
inline constexpr std::string_view Earning = "Earning";                  // the currency balance, XP
inline constexpr std::string_view Default = "Default";                  // first-run paint written (flag)
inline constexpr std::string_view Sound = "Sound";                      // muted (flag)
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";      // policy accepted (flag)
inline constexpr std::string_view PrivacyPanel = "PrivacyPanel";        // times the rate-us script started
inline constexpr std::string_view Rating = "Rating";                    // rating submitted (flag)
inline constexpr std::string_view Coins = "Coins";                      // finished primary videos x 100
inline constexpr std::string_view Traffic = "Traffic";                  // traffic scene spawns traffic (flag)
inline constexpr std::string_view WindowWidth = "WindowWidth";          // windowed size, screen units [800, display]
inline constexpr std::string_view WindowHeight = "WindowHeight";        // [600, display]
inline constexpr std::string_view WindowFullscreen = "WindowFullscreen";  // desktop full screen (flag)

// ---- prefixes of the composed keys: prefix + index ----
inline constexpr std::string_view CarPrefix = "Car";           // "Car12": vehicle 12 owned (flag)
inline constexpr std::string_view BusStopPrefix = "BusStop_";  // "BusStop_2": stop 2 completed

// ---- a driving action's controls (ControlBindings): prefix + the action's id ----
inline constexpr std::string_view ControlKeyPrefix = "ControlKey_";  // "ControlKey_Throttle": its key (KeyCode)
inline constexpr std::string_view ControlPadPrefix = "ControlPad_";  // "ControlPad_Throttle": its pad button (GamepadButton)

// ---- paint suffixes (all floats): vehicle index + suffix ----
inline constexpr std::string_view RedMat = "RedMat";  // body colour [0, 1]
inline constexpr std::string_view GreenMat = "GreenMat";
inline constexpr std::string_view BlueMat = "BlueMat";
inline constexpr std::string_view GlossMat = "GlossMat";  // body smoothness [0, 1]
inline constexpr std::string_view MetalMat = "MetalMat";  // body metalness [0, 1]
inline constexpr std::string_view GlassR = "GlassR";      // glass colour [0, 1]
inline constexpr std::string_view GlassG = "GlassG";
inline constexpr std::string_view GlassB = "GlassB";
inline constexpr std::string_view GlassA = "GlassA";  // glass opacity [0.5, 1]
inline constexpr std::string_view neonR = "neonR";    // underglow colour [0, 1]
inline constexpr std::string_view neonG = "neonG";
inline constexpr std::string_view neonB = "neonB";

// The paint shop's own defaults for two paint keys; every other paint read defaults to 0.
inline constexpr float PaintShopGlossDefault = 1.0f;
inline constexpr float PaintShopGlassAlphaDefault = 0.5f;

// ---- composed keys: the index in plain decimal digits. [Limit: index >= 0] ----
std::string CarKey(int vehicle);                                // "Car12"
std::string BusStopKey(int stop);                               // "BusStop_2"
std::string PaintKey(int vehicle, std::string_view suffix);     // "10RedMat"
std::string ControlKey(std::string_view action);                // "ControlKey_Horn"
std::string ControlPad(std::string_view action);                // "ControlPad_Horn"

// ---- flag conventions: which stored values count as "on" ----
// Exactly 1, nothing else.
constexpr bool IsCarOwned(int value) { return value == 1; }
constexpr bool IsTrafficOn(int value) { return value == 1; }
// Any nonzero value.
constexpr bool IsSoundMuted(int value) { return value != 0; }
constexpr bool IsPrivacyAccepted(int value) { return value != 0; }
constexpr bool IsRated(int value) { return value != 0; }
constexpr bool IsDefaultPaintWritten(int value) { return value != 0; }
constexpr bool IsWindowFullscreen(int value) { return value != 0; }

// ---- first-run paint: written in this order when "Default" reads 0 ----
struct PaintValue {
  int vehicle;
  std::string_view suffix;
  float value;
};
inline constexpr std::array<PaintValue, 12> FirstRunPalette = {{
    {0, RedMat, 0.3f},
    {0, GreenMat, 0.3f},
    {0, BlueMat, 0.3f},
    {1, RedMat, 0.3f},
    {2, BlueMat, 0.3f},
    {3, GreenMat, 0.3f},
    {0, neonR, 1.0f},
    {0, neonG, 1.0f},
    {0, neonB, 1.0f},
    {1, neonR, 1.0f},
    {2, neonB, 1.0f},
    {3, neonG, 1.0f},
}};

// Reads `key` (default 0), adds `amount` and writes the sum back, in one step on the main
// thread. The sum stops at the 32-bit limits instead of wrapping. Returns the new value.
// Every counter goes through it: Earning, UnlockedMission, SelectedLevel, PrivacyPanel, Coins.
int AddToCounter(std::string_view key, int amount);

}  // namespace PrefKeys
