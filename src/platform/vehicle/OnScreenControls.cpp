/*
 * Awake builds one root object per input mode and hangs that mode's controls under it, filling
 * roots_ and controls_, both indexed by mode. OnEnable shows the current mode's root and listens
 * for mode changes; ShowMode releases every control before it toggles the roots, so nothing stays
 * held across a switch. AddTo reaches the component through `instance` and sums the current mode's
 * controls into the vehicle's input.
 */
#include "platform/vehicle/OnScreenControls.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleInputMode.h"

Handle<OnScreenControls> OnScreenControls::instance;

namespace {
// Awake indexes this by mode number, so the order has to follow the mode constants.
const char* const kModeNames[VehicleInputMode::kCount] = {"TouchButtons", "Tilt", "SteeringWheel", "Joystick"};

// NaN and infinities become 0; std::clamp alone would let a NaN through to the vehicle.
float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
}  // namespace

DriveControl& OnScreenControls::Add(int mode, const char* name, DriveControl::Kind kind, float x, float y, float w,
                                    float h) {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetParent(&roots_[static_cast<size_t>(mode)].Get()->GetTransform(), false);
  DriveControl& c = o.AddComponent<DriveControl>();
  controls_[static_cast<size_t>(mode)].push_back(&c);
  c.kind = kind;
  c.SetRect(x, y, w, h);
  // Each keeps to its bottom corner, under the thumb, whatever the window's shape.
  c.SetAnchor(x > 0 ? Anchor::BottomRight() : Anchor::BottomLeft());
  return c;
}

void OnScreenControls::Awake() {
  // Laid out on the 1920 x 1080 reference canvas, centre-relative: steering on the left,
  // pedals on the right, all along the bottom edge.
  using K = DriveControl::Kind;
  for (int mode = 0; mode < VehicleInputMode::kCount; ++mode) {
    GameObject& root = GameObject::Create(kModeNames[mode]);
    root.GetTransform().SetParent(&GetTransform(), false);
    Widget& area = root.AddComponent<Widget>();
    area.SetRect(0, 0, 1920, 1080);
    area.SetAnchor(Anchor::Fill());
    roots_[static_cast<size_t>(mode)] = root;
    // The joystick mode has no gas pedal, since the stick's y drives the throttle, and it places
    // its own brake further right.
    if (mode != VehicleInputMode::kJoystick) {
      Add(mode, "GasPedal", K::Gas, 820, -380, 150, 220);
      Add(mode, "BrakePedal", K::Brake, 640, -400, 150, 180);
    }
    switch (mode) {
      case VehicleInputMode::kTouchButtons:
        Add(mode, "LeftButton", K::Left, -820, -400, 160, 160);
        Add(mode, "RightButton", K::Right, -620, -400, 160, 160);
        break;
      case VehicleInputMode::kTilt:
        Add(mode, "TiltHint", K::TiltHint, -720, -420, 320, 90);
        break;
      case VehicleInputMode::kSteeringWheel:
        Add(mode, "SteeringWheel", K::Wheel, -700, -330, 340, 340);
        break;
      case VehicleInputMode::kJoystick:
        Add(mode, "Joystick", K::Stick, -720, -330, 300, 300);
        Add(mode, "BrakePedal", K::Brake, 780, -400, 150, 180);
        break;
      default:
        break;
    }
  }
}

void OnScreenControls::OnEnable() {
  instance = this;
  ShowMode(VehicleInputMode::Get());
  // The listener outlives OnDisable, so this check keeps a second enable from adding another;
  // OnDestroy removes it. A mode change while disabled therefore still switches the roots.
  if (modeListener_ == 0) {
    modeListener_ = VehicleInputMode::Changed().AddListener([h = Handle<OnScreenControls>(this)](int mode) {
      if (OnScreenControls* c = h.Get()) c->ShowMode(mode);
    });
  }
}

void OnScreenControls::OnDisable() { ReleaseAll(); }

void OnScreenControls::OnDestroy() {
  if (modeListener_ != 0) VehicleInputMode::Changed().RemoveListener(modeListener_);
  modeListener_ = 0;
}

void OnScreenControls::ShowMode(int mode) {
  ReleaseAll();
  for (int m = 0; m < VehicleInputMode::kCount; ++m) {
    if (GameObject* root = roots_[static_cast<size_t>(m)].Get()) root->SetActive(m == mode);
  }
}

GameObject* OnScreenControls::ModeRoot(int mode) const {
  if (mode < 0 || mode >= VehicleInputMode::kCount) return nullptr;
  return roots_[static_cast<size_t>(mode)].Get();
}

DriveControl* OnScreenControls::Control(int mode, DriveControl::Kind kind) const {
  // ModeRoot also checks the range, so a bad mode returns here before it can index controls_.
  if (!ModeRoot(mode)) return nullptr;
  for (const Handle<DriveControl>& h : controls_[static_cast<size_t>(mode)]) {
    if (DriveControl* c = h.Get(); c && c->kind == kind) return c;
  }
  return nullptr;
}

void OnScreenControls::ReleaseAll() {
  for (int m = 0; m < VehicleInputMode::kCount; ++m) {
    if (!ModeRoot(m)) continue;
    for (const Handle<DriveControl>& h : controls_[static_cast<size_t>(m)]) {
      if (DriveControl* c = h.Get()) {
        c->held = false;
        c->value = {};
      }
    }
  }
}

void OnScreenControls::AddTo(VehicleInput& input) {
  OnScreenControls* self = instance.Get();
  // Without an enabled instance the input stays as the caller filled it, not even clamped.
  if (!self || !self->IsActiveAndEnabled()) return;
  const int mode = VehicleInputMode::Get();
  GameObject* root = self->ModeRoot(mode);
  if (!root || !root->ActiveInHierarchy()) return;
  // Summed unclamped and limited once at the end, so the order of the controls doesn't matter. A
  // key at 1 with gas and brake both held gives 1 + 1 - 1 = 1; clamping after each control would
  // give 0.
  float throttle = input.throttle;
  float steer = input.steer;
  using K = DriveControl::Kind;
  for (const Handle<DriveControl>& h : self->controls_[static_cast<size_t>(mode)]) {
    DriveControl* c = h.Get();
    if (!c || !c->GetGameObject().ActiveInHierarchy()) continue;
    switch (c->kind) {
      case K::Gas: throttle += c->held ? 1.0f : 0.0f; break;
      case K::Brake: throttle -= c->held ? 1.0f : 0.0f; break;
      case K::Left: steer -= c->held ? 1.0f : 0.0f; break;
      case K::Right: steer += c->held ? 1.0f : 0.0f; break;
      case K::Wheel: steer += Clamp1(c->value.x); break;
      case K::Stick:
        steer += Clamp1(c->value.x);
        throttle += Clamp1(c->value.y);
        break;
      case K::TiltHint: break;
    }
  }
  input.throttle = Clamp1(throttle);
  input.steer = Clamp1(steer);
}
