/*
 * Keeps a table of the driving actions with their default bindings and lays the player's saved
 * choices over it. Saved reads the store, checks the values and settles clashes; Rebind, Apply and
 * Current all build on its result. A change goes through Rebind, which checks it, then Save, which
 * writes it and drops the frame's memo, then Apply, which rewrites the engine's axes. Steering,
 * throttle, brake and handbrake reach the game through that axis map, while Pressed takes a
 * binding from the memo and asks Input about its key and button directly.
 */
#include "game/ControlBindings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "game/PrefKeys.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"
#include "platform/input/AxisMap.h"
#include "platform/input/Input.h"

namespace {

// The id is part of the saved key names, so changing one leaves the player's stored choice for
// that action unread. The label is display text and can change freely.
struct ActionInfo {
  DriveAction action;
  const char* id;
  const char* label;
  ControlBinding binding;
};

// Defaults must stay distinct, both the keys and the pad buttons, because Saved falls back on them
// when a stored value is refused or clashes. A new action needs its row at the same position as in
// the enum.
constexpr ActionInfo kActions[] = {
    {DriveAction::Throttle, "Throttle", "THROTTLE", {KeyCode::UpArrow, GamepadButton::South}},
    {DriveAction::Brake, "Brake", "BRAKE", {KeyCode::DownArrow, GamepadButton::West}},
    {DriveAction::SteerLeft, "SteerLeft", "STEER LEFT", {KeyCode::LeftArrow, GamepadButton::DpadLeft}},
    {DriveAction::SteerRight, "SteerRight", "STEER RIGHT", {KeyCode::RightArrow, GamepadButton::DpadRight}},
    {DriveAction::Handbrake, "Handbrake", "HANDBRAKE", {KeyCode::Space, GamepadButton::East}},
    {DriveAction::Horn, "Horn", "HORN", {KeyCode::H, GamepadButton::North}},
    {DriveAction::Camera, "Camera", "CAMERA", {KeyCode::C, GamepadButton::RightShoulder}},
    {DriveAction::Reset, "Reset", "RESET BUS", {KeyCode::R, GamepadButton::Back}},
    {DriveAction::Pause, "Pause", "PAUSE", {KeyCode::Escape, GamepadButton::Start}},
    {DriveAction::Minimap, "Minimap", "MINIMAP", {KeyCode::M, GamepadButton::LeftShoulder}},
};
// Info finds an action's row by the action's number, so the rows follow the enum's order.
constexpr bool RowsInEnumOrder() {
  for (size_t i = 0; i < std::size(kActions); ++i) {
    // With the rows of Horn (5) and Camera (6) swapped, row 5 would hold action 6 and the build
    // would stop here instead of Info returning the wrong row.
    if (kActions[i].action != static_cast<DriveAction>(i)) return false;
  }
  return true;
}
static_assert(std::size(kActions) == kDriveActionCount, "one row an action");
static_assert(RowsInEnumOrder(), "the rows of kActions follow the order of DriveAction");

// The controls page's order, which is the table's.
constexpr std::array<DriveAction, kDriveActionCount> kOrder = [] {
  std::array<DriveAction, kDriveActionCount> order{};
  for (size_t i = 0; i < kDriveActionCount; ++i) order[i] = kActions[i].action;
  return order;
}();

// The engine's axes the driving actions go onto: the action that pulls each one below 0 (if
// any) and the one that pushes it above.
struct DrivingAxis {
  std::string_view name;
  std::optional<DriveAction> negative;
  DriveAction positive;
};
constexpr DrivingAxis kDrivingAxes[] = {
    {AxisNames::Horizontal, DriveAction::SteerLeft, DriveAction::SteerRight},
    {AxisNames::Vertical, DriveAction::Brake, DriveAction::Throttle},
    {AxisNames::Handbrake, std::nullopt, DriveAction::Handbrake},
};

const ActionInfo& Info(DriveAction a) {
  const auto i = static_cast<size_t>(a);
  // A number outside the table, Count included, falls back to row 0, so Label, Id and Default
  // answer for Throttle rather than read past the end.
  return kActions[i < kDriveActionCount ? i : 0];
}

// The saved keys of each action ("ControlKey_SteerRight", "ControlPad_SteerRight"), made once:
// the bindings are read every frame, and building these names each time was most of what a
// steady frame allocated.
struct SavedNames {
  std::string key;
  std::string pad;
};
// The action must be a real one, below Count, since the index is not checked here. Saved passes
// actions from kOrder, and Rebind turns others away before it calls Save.
const SavedNames& NamesOf(DriveAction a) {
  static const std::array<SavedNames, kDriveActionCount> names = [] {
    std::array<SavedNames, kDriveActionCount> n;
    for (const ActionInfo& info : kActions) {
      n[static_cast<size_t>(info.action)] = {PrefKeys::ControlKey(info.id), PrefKeys::ControlPad(info.id)};
    }
    return n;
  }();
  return names[static_cast<size_t>(a)];
}

// For Horn with -1 stored, the line starts "controls: saved ControlKey_Horn = -1 is no key of the
// game; using the default, " and ends with the name of the default key.
std::string Problem(const std::string& key, int value, const std::string& problem, const char* fallback) {
  return "controls: saved " + key + " = " + std::to_string(value) + " " + problem + "; using the default, " + fallback;
}

// The saved bindings as a frame's readers see them: read from the store once a frame (the
// keys, the free drive and the minimap each ask every frame), again after a change.
struct FrameBindings {
  std::uint64_t frame = 0;
  const PreferenceDatabase* store = nullptr;
  std::optional<ControlBindings> bindings;
};
FrameBindings& ThisFrame() {
  static FrameBindings memo;
  return memo;
}
}  // namespace

std::span<const DriveAction> ControlBindings::Actions() { return kOrder; }
const char* ControlBindings::Label(DriveAction action) { return Info(action).label; }
const char* ControlBindings::Id(DriveAction action) { return Info(action).id; }
ControlBinding ControlBindings::Default(DriveAction action) { return Info(action).binding; }

ControlBindings ControlBindings::Defaults() {
  ControlBindings b;
  for (const ActionInfo& a : kActions) b.bindings_[static_cast<size_t>(a.action)] = a.binding;
  return b;
}

bool ControlBindings::MenuKey(KeyCode key) {
  return key == KeyCode::Enter || key == KeyCode::Tab || key == KeyCode::Escape || key == KeyCode::F11;
}

ControlBindings ControlBindings::Saved(std::vector<std::string>* problems) {
  const auto report = [problems](std::string line) {
    if (problems) problems->push_back(std::move(line));
  };
  ControlBindings b = Defaults();
  PreferenceDatabase& db = PreferenceStore::Current();
  // First the keys and buttons each action saved, then the clashes, so that an action whose
  // default another has taken by a saved choice does not lose it.
  for (const DriveAction a : kOrder) {
    ControlBinding& mine = b.bindings_[static_cast<size_t>(a)];
    const ControlBinding fallback = Default(a);
    const std::string& keyName = NamesOf(a).key;
    if (const std::optional<int> v = db.GetInt(keyName)) {
      const auto key = static_cast<KeyCode>(*v);
      // The range is tested on the stored integer before the converted key is used for anything. A
      // refused value leaves the default that b started with.
      if (*v < 0 || *v >= static_cast<int>(kKeyCount)) {
        report(Problem(keyName, *v, "is no key of the game", KeyName(fallback.key)));
      } else if (MenuKey(key) && key != fallback.key) {
        // A menu key is refused unless it is this action's own default. Pause may therefore read
        // back the Escape that Save wrote for it, while Tab stored for Horn falls back to H.
        report(Problem(keyName, *v, std::string("is the menus' key ") + KeyName(key), KeyName(fallback.key)));
      } else {
        mine.key = key;
      }
    }
    const std::string& padName = NamesOf(a).pad;
    if (const std::optional<int> v = db.GetInt(padName)) {
      if (*v < 0 || *v >= static_cast<int>(kGamepadButtonCount)) {
        report(Problem(padName, *v, "is no pad button of the game", GamepadButtonName(fallback.pad)));
      } else {
        mine.pad = static_cast<GamepadButton>(*v);
      }
    }
  }
  for (const DriveAction a : kOrder) {
    ControlBinding& mine = b.bindings_[static_cast<size_t>(a)];
    // KeyHolder returns the first holder in table order, so if that one comes after this action,
    // no earlier action has the key. With Horn saved on UpArrow and Throttle on its default,
    // Throttle (0) finds Horn (5) and keeps the key; Horn then finds Throttle and goes back to H.
    if (const auto other = b.KeyHolder(mine.key, a); other && *other < a) {
      report(Problem(NamesOf(a).key, static_cast<int>(mine.key),
                 std::string("is already ") + Label(*other) + "'s key", KeyName(Default(a).key)));
      mine.key = Default(a).key;
    }
    if (const auto other = b.PadHolder(mine.pad, a); other && *other < a) {
      report(Problem(NamesOf(a).pad, static_cast<int>(mine.pad),
                 std::string("is already ") + Label(*other) + "'s button", GamepadButtonName(Default(a).pad)));
      mine.pad = Default(a).pad;
    }
  }
  return b;
}

ControlBinding ControlBindings::Of(DriveAction action) const {
  const auto i = static_cast<size_t>(action);
  // An action out of range gets the empty binding, with Count for both the key and the pad button.
  return i < kDriveActionCount ? bindings_[i] : ControlBinding{};
}

std::optional<DriveAction> ControlBindings::KeyHolder(KeyCode key, std::optional<DriveAction> except) const {
  for (const DriveAction a : kOrder) {
    // Without an exception the first test holds for every action, because an empty optional equals
    // none of them. Callers checking a change pass the action itself, so that it does not clash
    // with its own binding.
    if (a != except && Of(a).key == key) return a;
  }
  return std::nullopt;
}

std::optional<DriveAction> ControlBindings::PadHolder(GamepadButton button, std::optional<DriveAction> except) const {
  for (const DriveAction a : kOrder) {
    if (a != except && Of(a).pad == button) return a;
  }
  return std::nullopt;
}

void ControlBindings::Save(DriveAction action, ControlBinding binding) {
  // Dropping the memo makes the next Current read the store again, even within the same frame. A
  // reference obtained from Current earlier must not be used after this.
  ThisFrame().bindings.reset();
  PreferenceStore::Batch batch;
  // Both halves are written even if one changed, so the caller has to pass the action's complete
  // binding.
  PreferenceStore::SetInt(NamesOf(action).key, static_cast<int>(binding.key));
  PreferenceStore::SetInt(NamesOf(action).pad, static_cast<int>(binding.pad));
}

ControlBindings::Result ControlBindings::Rebind(DriveAction action, ControlBinding wanted, bool key) {
  Result r;
  const char* name = key ? KeyName(wanted.key) : GamepadButtonName(wanted.pad);
  const bool known = key ? static_cast<size_t>(wanted.key) < kKeyCount
                         : static_cast<size_t>(wanted.pad) < kGamepadButtonCount;
  // Only the half that the flag selects is checked; the other holds Count, as BindKey and BindPad
  // fill it in.
  if (static_cast<size_t>(action) >= kDriveActionCount || !known) {
    r.kind = Result::Kind::Invalid;
    r.message = key ? "That key cannot be used" : "That button cannot be used";
    return r;
  }
  // This also refuses Escape for Pause, although it is the default there. RestoreDefaults can put
  // it back, and Pressed accepts Escape for Pause in the meantime.
  if (key && MenuKey(wanted.key)) {
    r.kind = Result::Kind::MenuKey;
    r.message = std::string(name) + " is kept for the menus";
    return r;
  }
  const ControlBindings b = Saved();
  // The action itself is left out, so choosing the key it already has succeeds and is saved again.
  // Putting Throttle on H while Horn has it returns Taken with Horn as the holder, and nothing is
  // written.
  if (const auto other = key ? b.KeyHolder(wanted.key, action) : b.PadHolder(wanted.pad, action)) {
    r.kind = Result::Kind::Taken;
    r.holder = *other;
    r.message = std::string(name) + " is already on " + Label(*other);
    return r;
  }
  // Starts from the saved binding so that a new key keeps the action's pad button, and a new
  // button its key.
  ControlBinding mine = b.Of(action);
  if (key) {
    mine.key = wanted.key;
  } else {
    mine.pad = wanted.pad;
  }
  Save(action, mine);
  Apply();
  r.message = std::string(Label(action)) + ": " + name;
  return r;
}

ControlBindings::Result ControlBindings::BindKey(DriveAction action, KeyCode key) {
  return Rebind(action, {key, GamepadButton::Count}, true);
}

ControlBindings::Result ControlBindings::BindPad(DriveAction action, GamepadButton button) {
  return Rebind(action, {KeyCode::Count, button}, false);
}

void ControlBindings::RestoreDefaults() {
  {
    PreferenceStore::Batch batch;
    // Saves directly instead of through Rebind, whose clash check would refuse a default that
    // another action still holds: with Horn on UpArrow, Throttle could not return to it. Apply
    // then runs once, after all the rows are written.
    for (const ActionInfo& a : kActions) Save(a.action, a.binding);
  }
  Apply();
}

void ControlBindings::Apply() {
  std::vector<std::string> problems;
  // This is the call that collects the problems for the log. Rebind and Current call Saved without
  // a list, so a bad value does not log a line every frame.
  const ControlBindings b = Saved(&problems);
  for (const std::string& line : problems) Debug::LogError(line);
  std::vector<AxisBinding> axes = Input::GetAxisMap();
  for (AxisBinding& axis : axes) {
    const auto driving = std::find_if(std::begin(kDrivingAxes), std::end(kDrivingAxes),
                                      [&axis](const DrivingAxis& d) { return d.name == axis.name; });
    if (driving == std::end(kDrivingAxes)) continue;
    // The old key and button sources go first, so that a repeated Apply replaces the earlier
    // bindings instead of adding to them. Sources of other kinds stay in their order.
    std::erase_if(axis.sources, [](const AxisSource& s) {
      return s.kind == AxisSource::Kind::Keys || s.kind == AxisSource::Kind::PadButtons;
    });
    // An axis with no negative action has nothing on that side (KeyCode::Count, the pad's Count).
    const ControlBinding neg = driving->negative ? b.Of(*driving->negative) : ControlBinding{};
    // With the defaults, Vertical gets DownArrow and West on its negative side, UpArrow and South
    // on its positive side.
    const ControlBinding pos = b.Of(driving->positive);
    // The keys first: the first source wins a tie, as the arrows did before the stick.
    axis.sources.insert(axis.sources.begin(), {AxisSource::KeyPair(neg.key, pos.key), AxisSource::ButtonPair(neg.pad, pos.pad)});
  }
  Input::SetAxisMap(std::move(axes));
}

const ControlBindings& ControlBindings::Current() {
  FrameBindings& memo = ThisFrame();
  const PreferenceDatabase* store = &PreferenceStore::Current();
  // The memo is read anew when it is empty, when the frame has moved on or when another store has
  // become current. The store pointer is only compared, never followed. A value written to the
  // store by other means than Save shows up on the next frame.
  if (!memo.bindings || memo.frame != Time::FrameCount() || memo.store != store) {
    memo.bindings = Saved();
    memo.frame = Time::FrameCount();
    memo.store = store;
  }
  return *memo.bindings;
}

bool ControlBindings::Pressed(DriveAction action) {
  // Esc, the menus' way back, pauses whichever key the player gave the pause.
  if (action == DriveAction::Pause && Input::GetKeyDown(KeyCode::Escape)) return true;
  // Copies the binding out of the memo. The actions read here follow a change without Apply, which
  // concerns the axes alone.
  const ControlBinding b = Current().Of(action);
  return Input::GetKeyDown(b.key) || Input::GetGamepadButtonDown(b.pad);
}

std::string ControlBindings::KeyLabel(DriveAction action) { return KeyName(Current().Of(action).key); }
