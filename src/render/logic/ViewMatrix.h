// The view matrix of an eye in the game's space, for the world's programs.
#pragma once

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"

// World to the eye space OpenGL expects of an eye at `eye` turned by `rotation`.
inline Matrix4x4 ViewOf(Vector3 eye, Quaternion rotation) {
  // The game's space is left-handed (z forward); OpenGL's eye looks down -z.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, rotation, Vector3::One()).Inverse();
}
