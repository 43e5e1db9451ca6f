// The player's controls: every driving action on one key and one pad button, saved in the
// store (PrefKeys::ControlKey, PrefKeys::ControlPad). The driving axes (throttle, brake,
// steering, handbrake) go onto the engine's named axes with Apply; the other actions are read
// here by whoever acts on them (the horn, the camera, the reset, the pause, the minimap).
// The pad's sticks and triggers stay as they are: left stick steers, right trigger throttle,
// left trigger brake. The menus' own keys (Enter, Tab, Esc, F11) are not the player's to bind.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/input/InputTypes.h"

// Every driving action; Count is how many there are, no action.
enum class DriveAction { Throttle, Brake, SteerLeft, SteerRight, Handbrake, Horn, Camera, Reset, Pause, Minimap, Count };

inline constexpr size_t kDriveActionCount = static_cast<size_t>(DriveAction::Count);

struct ControlBinding {
  KeyCode key = KeyCode::Count;
  GamepadButton pad = GamepadButton::Count;
  bool operator==(const ControlBinding&) const = default;
};

class ControlBindings {
 public:
  // Every action, in the order the controls page lists them.
  static std::span<const DriveAction> Actions();
  static const char* Label(DriveAction action);  // "THROTTLE", for the page and its messages
  static const char* Id(DriveAction action);     // "Throttle", in the saved keys
  static ControlBinding Default(DriveAction action);
  static ControlBindings Defaults();

  // The saved bindings. A saved value that is no key or button of the game, a menu key, or
  // one an action earlier in the list already holds gets that action's default, and one line
  // in `problems` saying so (Apply logs them); a missing one is the default without a word.
  static ControlBindings Saved(std::vector<std::string>* problems = nullptr);

  ControlBinding Of(DriveAction action) const;
  // The action other than `except` that holds the key or button, if any.
  std::optional<DriveAction> KeyHolder(KeyCode key, std::optional<DriveAction> except = std::nullopt) const;
  std::optional<DriveAction> PadHolder(GamepadButton button, std::optional<DriveAction> except = std::nullopt) const;

  // The keys the menus keep (Enter, keypad Enter's code, Tab, Esc, F11): never bound by the
  // player. Escape stays the pause key's default.
  static bool MenuKey(KeyCode key);

  // What a rebinding came to.
  struct Result {
    enum class Kind { Done, Taken, MenuKey, Invalid } kind = Kind::Done;
    std::optional<DriveAction> holder;  // with Taken: the action that has it
    // One line for the page: "THROTTLE: Q", "Q is already on HORN", ...
    std::string message;
  };
  // Puts `action` on the key or pad button, saves it and applies it, unless another action
  // holds it or it is a menu key; then nothing changes.
  static Result BindKey(DriveAction action, KeyCode key);
  static Result BindPad(DriveAction action, GamepadButton button);
  // Every action back on its default, saved and applied.
  static void RestoreDefaults();

  // Puts the saved bindings onto the engine's driving axes (AxisNames: Horizontal, Vertical,
  // Handbrake), in place of their key and pad-button sources (their sticks and triggers stay),
  // and logs an error line for each saved value it could not use. Call it once the front end
  // has set its axes, and after every change.
  static void Apply();

  // The name of the key the player has on `action` now ("R"), for the screens' hints.
  static std::string KeyLabel(DriveAction action);

  // The action's key or button went down this frame (the saved bindings). Esc always
  // pauses too.
  static bool Pressed(DriveAction action);
  // The saved bindings, read from the store at most once a frame.
  static const ControlBindings& Current();

 private:
  static void Save(DriveAction action, ControlBinding binding);
  // BindKey (`key`: the key of `wanted`) or BindPad (its pad button).
  static Result Rebind(DriveAction action, ControlBinding wanted, bool key);
  std::array<ControlBinding, kDriveActionCount> bindings_{};
};
