// A 4x4 matrix for drawing: world, view and projection transforms. Column-major, as OpenGL
// reads it: element (row, col) is m[col * 4 + row]. Points are columns: M * p.
#pragma once

#include <array>

#include "platform/Math.h"

struct Matrix4x4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 Identity() { return {}; }
  // Translation, rotation and scale: scale first, then rotate, then move.
  static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Scale(Vector3 scale);
  // OpenGL perspective projection of a right-handed eye space looking down -z, into clip
  // space with depth -1..1. fovYDeg in (0, 180), aspect > 0, 0 < zNear < zFar (metres).
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  // OpenGL orthographic projection of the eye-space box [left, right] x [bottom, top] x
  // [-zFar, -zNear] into clip space with depth -1..1. left < right, bottom < top, zNear < zFar.
  static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);

  float operator()(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  float& operator()(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;

  // A point with the perspective divide (for projection matrices).
  Vector3 MultiplyPoint(Vector3 p) const;
  // A point of an affine transform (no divide).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // A direction: rotation and scale, no translation.
  Vector3 MultiplyVector(Vector3 v) const;

  // The inverse; a singular matrix gives the identity (a zero scale must not blow up a frame).
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
};
