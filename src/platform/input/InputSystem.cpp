/*
 * Keeps two copies of the device state: feeds write to the pending one, and ProcessInput turns it
 * into the current one that scripts read. Presses are also latched apart from the held state, so a
 * tap shorter than a frame survives until the next ProcessInput. That step compares the new state
 * with the previous frame to find what went down or up, updates pad use and eased axes, and
 * finally delivers a pointer press to the object under it. The static Input and InputFeed calls
 * all forward to the one current system.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/Behaviour.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {

// Set by the constructor and cleared by the destructor; not owned here.
InputSystem* gCurrent = nullptr;

// A press that came and went between two frames still shows as held for one frame, so
// every down has its up on a later frame.
bool HeldThisFrame(bool heldNow, bool pressedSince, bool heldBefore) {
  // A tap between frames has heldNow false but pressedSince true, so it reads held; next frame the
  // latch is clear and it reads up. If it was already held before, a release, press and release in
  // one gap reads as up, so the earlier press still gets its end.
  return heldNow || (pressedSince && !heldBefore);
}

bool ValidButton(int b) { return b >= 0 && b < kPointerButtonCount; }
bool ValidKey(KeyCode k) { return static_cast<size_t>(k) < kKeyCount; }
bool ValidPad(GamepadButton b) { return static_cast<size_t>(b) < kGamepadButtonCount; }

}  // namespace

// eased_ runs parallel to axes_, one value for each binding at the same index.
InputSystem::InputSystem() : axes_(AxisMap::Default()), eased_(axes_.size(), 0.0f) {
  assert(!gCurrent && "one input system at a time");
  gCurrent = this;
  pressed_.reserve(8);
}

InputSystem::~InputSystem() {
  if (gCurrent == this) gCurrent = nullptr;
}

// Creates the system on first use; its constructor sets gCurrent, so later calls return at once.
InputSystem& InputSystem::Get() {
  if (gCurrent) return *gCurrent;
  return Engine::Current().GetOrCreateSystem<InputSystem>();
}

void InputSystem::ProcessInput() {
  const InputState before = current_;
  // Takes over positions, stick values and the pad connection as they are; the loops below then
  // overwrite the held states, which must take the latches into account.
  current_ = pending_;

  for (size_t k = 0; k < kKeyCount; ++k) {
    const bool held = HeldThisFrame(pending_.keys.test(k), keyPressed_.test(k), before.keys.test(k));
    current_.keys.set(k, held);
    keysDown_.set(k, held && !before.keys.test(k));
    keysUp_.set(k, !held && before.keys.test(k));
  }
  for (size_t b = 0; b < kPointerButtonCount; ++b) {
    const bool held = HeldThisFrame(pending_.pointerButtons[b], buttonPressed_[b], before.pointerButtons[b]);
    current_.pointerButtons[b] = held;
    buttonsDown_[b] = held && !before.pointerButtons[b];
    buttonsUp_[b] = !held && before.pointerButtons[b];
  }
  for (size_t b = 0; b < kGamepadButtonCount; ++b) {
    const bool held = HeldThisFrame(pending_.gamepadButtons.test(b), padPressed_.test(b), before.gamepadButtons.test(b));
    current_.gamepadButtons.set(b, held);
    padDown_.set(b, held && !before.gamepadButtons.test(b));
    padUp_.set(b, !held && before.gamepadButtons.test(b));
  }
  // Keys are looked at before the pad, so when both are used in one frame the pad counts as the
  // last device.
  if (keysDown_.any()) padInUse_ = false;
  if (padDown_.any() || std::any_of(current_.gamepadAxes.begin(), current_.gamepadAxes.end(),
                                    [](float v) { return std::fabs(v) > 0.5f; })) {
    padInUse_ = true;
  }
  // A disconnect has already zeroed the sticks, so this mostly rests on padInUse_ from earlier
  // frames. A key going down in the same frame clears it first, and no loss is reported.
  padLostInUse_ = before.gamepadConnected && !current_.gamepadConnected && padInUse_;
  // Forgotten here, so a pad that is plugged in again and removed unused reports no loss.
  if (padLostInUse_) padInUse_ = false;
  // The latches are cleared only after the loops have read them; left set, an old tap would read
  // as a new press on a later frame.
  keyPressed_.reset();
  buttonPressed_.fill(false);
  padPressed_.reset();
  // Motion and scroll belong to the frame they happened in.
  pending_.pointerDelta = {};
  // The rest of pending_ carries over, because a key or stick that is simply held sends no further
  // events.
  pending_.scroll = 0;

  // Easing runs on real time: the pause menu's time scale 0 must not freeze the keys.
  const float dt = Engine::Current().UnscaledDeltaTime();
  for (size_t i = 0; i < axes_.size(); ++i) {
    // Reads current_ and not pending_, so a tap between frames still nudges the axis for one
    // frame.
    eased_[i] = AxisMap::Ease(axes_[i], eased_[i], AxisMap::RawKeys(axes_[i], current_), dt);
  }

  // Comes last, so that a handler asking for input sees this frame's finished state.
  if (buttonsDown_[0]) DeliverPointerPress();
}

void InputSystem::DeliverPointerPress() {
  if (!picker_) return;
  GameObject* hit = picker_(current_.pointerPosition);
  // A hit on an inactive object, or one being destroyed, is dropped; the press does not pass on to
  // something behind it.
  if (!hit || !hit->ActiveInHierarchy() || hit->IsDestroying()) return;
  // Handles first: a behaviour's OnMouseDown may add components to the object or destroy it.
  pressed_.clear();
  for (Behaviour* b : hit->GetComponents<Behaviour>()) pressed_.push_back(b);
  for (const Handle<Behaviour>& h : pressed_) {
    // Checked again for each behaviour just before its call, since an earlier handler may have
    // disabled or destroyed it.
    if (Behaviour* b = h.Get(); b && b->IsActiveAndEnabled() && !b->IsDestroying()) BehaviourMessages::MouseDown(*b);
  }
  pressed_.clear();
}

// The first binding with the name answers. Easing touches the key part only; stick and pointer
// values come straight from this frame.
float InputSystem::Axis(std::string_view name, bool eased) {
  for (size_t i = 0; i < axes_.size(); ++i) {
    if (axes_[i].name != name) continue;
    const float keys = eased ? eased_[i] : AxisMap::RawKeys(axes_[i], current_);
    return AxisMap::Combine(keys, AxisMap::Analog(axes_[i], current_));
  }
  // Names already reported are remembered, so a script that asks every frame logs one line and not
  // one per frame.
  if (std::find(reportedUnknown_.begin(), reportedUnknown_.end(), name) == reportedUnknown_.end()) {
    reportedUnknown_.emplace_back(name);
    Debug::LogError("Input: no axis named '" + std::string(name) + "'; it reads 0");
  }
  return 0;
}

// Down sets both the held state and the latch; up clears only the held state, leaving the latch
// for the next frame to see.
void InputSystem::FeedKey(KeyCode k, bool down) {
  const auto i = static_cast<size_t>(k);
  if (i >= kKeyCount) return;
  pending_.keys.set(i, down);
  if (down) keyPressed_.set(i);
}

void InputSystem::FeedButton(int b, bool down) {
  if (!ValidButton(b)) return;
  const auto i = static_cast<size_t>(b);
  pending_.pointerButtons[i] = down;
  if (down) buttonPressed_[i] = true;
}

void InputSystem::FeedPointer(Vector2 position) {
  // A NaN let in here would spoil the summed motion and also the position that the next move is
  // measured from.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  // Moves add up: from 100 to 104 and then 110 within one frame gives 10. Without an earlier
  // position there is nothing to measure from.
  if (hasPointer_) pending_.pointerDelta = pending_.pointerDelta + (position - pending_.pointerPosition);
  pending_.pointerPosition = position;
  hasPointer_ = true;
}

void InputSystem::FeedScroll(float notches) {
  if (std::isfinite(notches)) pending_.scroll += notches;
}

// The press latches stay, so a button pressed just before the pad went away still reads down for
// one frame.
void InputSystem::FeedPadConnected(bool connected) {
  pending_.gamepadConnected = connected;
  if (!connected) {
    pending_.gamepadButtons.reset();
    pending_.gamepadAxes.fill(0);
  }
}

void InputSystem::FeedPadButton(GamepadButton b, bool down) {
  const auto i = static_cast<size_t>(b);
  if (i >= kGamepadButtonCount) return;
  pending_.gamepadButtons.set(i, down);
  if (down) padPressed_.set(i);
}

void InputSystem::FeedPadAxis(GamepadAxis a, float value) {
  if (static_cast<size_t>(a) >= kGamepadAxisCount) return;
  // std::clamp would let NaN through, as its comparisons with the bounds are false.
  if (std::isnan(value)) value = 0;
  // Triggers have no negative half, so their lower bound is 0; -0.2 becomes 0 on a trigger but
  // stays on a stick.
  const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
  pending_.gamepadAxes[static_cast<size_t>(a)] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
}

// Latches, pointer position and pad connection are kept: a tap fed just before this still shows
// for one frame, and the next pointer move is still measured from the last position.
void InputSystem::FeedReleaseAll() {
  pending_.keys.reset();
  pending_.pointerButtons.fill(false);
  pending_.gamepadButtons.reset();
  pending_.gamepadAxes.fill(0);
}

// Both vectors change together, since ProcessInput and Axis use one index for both.
void InputSystem::SetAxes(std::vector<AxisBinding> axes) {
  axes_ = std::move(axes);
  eased_.assign(axes_.size(), 0.0f);
}

// ---------------------------------------------------------------- Input and InputFeed

float Input::GetAxis(std::string_view name) { return InputSystem::Get().Axis(name, true); }
float Input::GetAxisRaw(std::string_view name) { return InputSystem::Get().Axis(name, false); }

bool Input::GetKey(KeyCode key) { return InputSystem::Get().State().Key(key); }
// The range check comes first, so KeyCode::Count or a stray value reads false and never reaches
// the lookup.
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && InputSystem::Get().KeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && InputSystem::Get().KeyUp(key); }
bool Input::AnyKeyDown() { return InputSystem::Get().AnyKeyDown(); }

bool Input::GetMouseButton(int button) {
  return ValidButton(button) && InputSystem::Get().State().pointerButtons[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && InputSystem::Get().ButtonDown(button); }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && InputSystem::Get().ButtonUp(button); }
Vector2 Input::MousePosition() { return InputSystem::Get().State().pointerPosition; }

bool Input::GamepadConnected() { return InputSystem::Get().State().gamepadConnected; }
float Input::GetGamepadAxis(GamepadAxis axis) {
  const InputState& s = InputSystem::Get().State();
  // Axis values can be fed while no pad is connected, so the connection is checked here.
  return s.gamepadConnected ? s.Axis(axis) : 0.0f;
}
bool Input::GetGamepadButton(GamepadButton button) {
  return ValidPad(button) && InputSystem::Get().State().gamepadButtons.test(static_cast<size_t>(button));
}
bool Input::GetGamepadButtonDown(GamepadButton button) {
  return ValidPad(button) && InputSystem::Get().PadDown(button);
}
bool Input::GetGamepadButtonUp(GamepadButton button) {
  return ValidPad(button) && InputSystem::Get().PadUp(button);
}

bool Input::GamepadLostInUse() { return InputSystem::Get().PadLostInUse(); }

void Input::SetPointerPicker(PointerPicker picker) { InputSystem::Get().SetPicker(std::move(picker)); }
void Input::SetAxisMap(std::vector<AxisBinding> axes) { InputSystem::Get().SetAxes(std::move(axes)); }
// Refers to the live table, whose bindings SetAxisMap replaces; copy it to keep the old ones.
const std::vector<AxisBinding>& Input::GetAxisMap() { return InputSystem::Get().Axes(); }

// This and the feeds below touch only the pending side, so reading a key straight after feeding it
// still gives the old value.
void InputFeed::Key(KeyCode key, bool down) { InputSystem::Get().FeedKey(key, down); }
void InputFeed::PointerButton(int button, bool down) { InputSystem::Get().FeedButton(button, down); }
void InputFeed::PointerMovedTo(Vector2 position) { InputSystem::Get().FeedPointer(position); }
void InputFeed::Scroll(float notches) { InputSystem::Get().FeedScroll(notches); }
void InputFeed::PadConnected(bool connected) { InputSystem::Get().FeedPadConnected(connected); }
void InputFeed::PadButton(GamepadButton button, bool down) { InputSystem::Get().FeedPadButton(button, down); }
void InputFeed::PadAxis(GamepadAxis axis, float value) { InputSystem::Get().FeedPadAxis(axis, value); }
void InputFeed::ReleaseAll() { InputSystem::Get().FeedReleaseAll(); }
