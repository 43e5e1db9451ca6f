// The garage camera: keeps its object on a sphere round `target`, facing it. Dragging with the
// primary pointer turns the view with the pointer, the scroll wheel zooms, a released drag
// glides on a little and dies away, and with nobody dragging it circles by itself. Anything of
// `Layermask` between the target and the camera pulls the camera in. Runs after every other
// per-frame update.
//
// Every speed is per second of game time and the easing is solved exactly over each frame, so
// the camera turns the same at 30, 60 or 144 frames a second.
#pragma once

#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class DragMouseOrbitAutomated : public Behaviour {
 public:
  // ---- designer values ----
  Handle<GameObject> target;  // what it orbits; without one it does nothing
  float distance = 5.0f;      // metres from the target
  float xSpeed = 120.0f;      // yaw per unit of "Mouse X" dragged: xSpeed x 0.02 degrees
  float ySpeed = 120.0f;      // pitch per unit of "Mouse Y" dragged: ySpeed x 0.02 degrees
  float yMinLimit = -20.0f;   // lowest pitch, degrees
  float yMaxLimit = 80.0f;    // highest pitch, degrees
  float distanceMin = 0.5f;   // closest zoom, metres [> 0]
  float distanceMax = 15.0f;  // farthest zoom, metres [>= distanceMin]
  float smoothTime = 2.0f;    // rate per second at which a glide dies away and circling sets in [> 0]
  float autoDegreesPerSecond = 18.0f;  // circling speed while nobody drags: one turn in 20 s
  float maxGlideDegreesPerSecond = 120.0f;  // a released drag glides on at most this fast [>= 0]
  std::uint32_t Layermask = 0;  // layers that block the view; none: the cast never hits
  bool isAuomated = true;     // circle by itself while nobody drags

  // ---- run time ----
  float rotationYAxis = 0;  // yaw, degrees; never wrapped
  float rotationXAxis = 0;  // pitch, degrees
  float velocityX = 0;      // yaw speed, degrees per second
  float velocityY = 0;      // pitch speed, degrees per second (positive tilts down)
  bool dragging = false;

  // A pull-in never brings the camera nearer its target than this, metres: at or past the
  // target it would look at nothing, or flip round and look back through it.
  static constexpr float kClosestPull = 0.05f;

  // `angle` moved once by 360 when beyond +-360, then clamped to [min, max].
  static float ClampAngle(float angle, float min, float max);

 protected:
  void Start() override;
  void LateUpdate() override;
};
