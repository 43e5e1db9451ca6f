// The compass and minimap of the driving HUD: which way the camera looks, and where the
// mission's next target lies from it, as plain numbers the front end draws. Angles are
// compass degrees on the ground plane: 0 along world +Z ("north"), 90 along +X, clockwise
// seen from above, in [0, 360).
#pragma once

#include <functional>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class GameObject;

struct CompassReading {
  bool hasCamera = false;        // false: nothing else below is meaningful
  float headingDegrees = 0;      // where the camera looks [0, 360)
  Vector3 cameraPosition;        // world metres; the minimap's centre
  bool hasTarget = false;
  float bearingDegrees = 0;      // from the origin to the target [0, 360): the north-up dial's arrow
  float relativeDegrees = 0;     // bearing minus heading, (-180, 180]: how far the target lies off the view, right positive
  float distanceMetres = 0;      // on the ground plane
  Vector3 targetPosition;        // world metres
};

class Compass : public Behaviour {
 public:
  // Where the camera comes from; the gameplay screen hands over its chase camera's object.
  // Asked when the compass starts, on ReInit(), and again on any frame the camera is missing.
  // (Oriented by the object's transform: the compass needs no more of a camera than that.)
  std::function<Handle<GameObject>()> cameraSource;
  // The mission's next target; the game moves it along as the mission goes. May be null.
  Handle<GameObject> target;
  // Asked each frame that `target` is null (the old one was destroyed, or none was set yet).
  std::function<Handle<GameObject>()> targetSource;
  // Where the target's bearing and distance are measured from, usually the player's vehicle;
  // the camera when unset.
  Handle<GameObject> origin;

  // Takes the camera again from `cameraSource` (the scene re-initialised its cameras).
  void ReInit();
  // Works the reading out from the objects as they stand now; the compass does this each
  // LateUpdate, and a front end may call it just before drawing.
  void Refresh();
  const CompassReading& Reading() const { return reading_; }
  GameObject* Camera() const { return camera_.Get(); }

  // Compass degrees of a direction on the ground plane; `fallback` when it has no length there.
  static float HeadingOf(Vector3 direction, float fallback = 0);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  void TakeCamera();

  Handle<GameObject> camera_;
  CompassReading reading_;
};
