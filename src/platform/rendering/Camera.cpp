/*
 * Picks the drawing camera and converts between world space and screen pixels. The screen size is
 * one file-wide pair shared by all cameras, so changing it alters each one's aspect at once.
 * Projection, ray casting and point projection take their angle from VerticalFieldOfView, which
 * keeps picking in line with the drawn picture.
 */
#include "platform/rendering/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Transform.h"

namespace {
int gScreenWidth = 1920;
int gScreenHeight = 1080;
}  // namespace

Camera* Camera::Current() {
  Camera* best = nullptr;
  for (Camera* c : Enabled()) {
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

void Camera::SetScreenSize(int width, int height) {
  // At least one pixel a side, so Aspect() and the divisions by the size stay finite.
  gScreenWidth = std::max(1, width);
  gScreenHeight = std::max(1, height);
}

Vector2 Camera::ScreenSize() { return {static_cast<float>(gScreenWidth), static_cast<float>(gScreenHeight)}; }

float Camera::Aspect() const { return static_cast<float>(gScreenWidth) / static_cast<float>(gScreenHeight); }


Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  // The game's space is left-handed (z forward); OpenGL's eye looks down -z.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).Inverse();
}

float Camera::VerticalFieldOfView(float fieldOfView, float aspect) {
  constexpr float kWide = 16.0f / 9.0f;
  const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  // The negated test also sends a NaN aspect down this path.
  if (!(aspect > 0) || aspect >= kWide) return fov;
  // Keeps the horizontal extent of 16:9: 60 degrees at 4:3 gives 0.577 * 1.778 / 1.333 = 0.770,
  // about 75.2 degrees.
  const float tanHalf = std::tan(fov * Mathf::Deg2Rad * 0.5f) * kWide / aspect;
  return std::min(2.0f * std::atan(tanHalf) * Mathf::Rad2Deg, 179.0f);
}

Matrix4x4 Camera::ProjectionMatrix() const {
  const float fov = VerticalFieldOfView(fieldOfView, Aspect());
  const float zNear = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near; equal planes would make the projection divide by zero.
  const float zFar = std::max(farClipPlane, zNear * 1.001f);
  return Matrix4x4::Perspective(fov, Aspect(), zNear, zFar);
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint) const {
  const Vector2 size = ScreenSize();
  const float nx = 2.0f * screenPoint.x / size.x - 1.0f;
  const float ny = 2.0f * screenPoint.y / size.y - 1.0f;
  const float tanHalf = std::tan(VerticalFieldOfView(fieldOfView, Aspect()) * Mathf::Deg2Rad * 0.5f);
  // At depth 1 the half height of the view is tanHalf, so the screen's centre gives (0, 0, 1).
  const Vector3 local{nx * tanHalf * Aspect(), ny * tanHalf, 1.0f};
  const Transform& t = GetTransform();
  const Vector3 dir = (t.Rotation() * local).Normalized();
  // On the near plane: `local` has depth 1, so scale it by the near distance.
  return {t.Position() + t.Rotation() * (local * nearClipPlane), dir};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Transform& t = GetTransform();
  const Vector3 local = t.Rotation().Inverse() * (world - t.Position());
  const Vector2 size = ScreenSize();
  const float tanHalf = std::tan(VerticalFieldOfView(fieldOfView, Aspect()) * Mathf::Deg2Rad * 0.5f);
  // Points on the camera plane have no screen position; keep the division finite.
  const float z = std::fabs(local.z) < 1e-6f ? 1e-6f : local.z;
  const float nx = local.x / (z * tanHalf * Aspect());
  const float ny = local.y / (z * tanHalf);
  // Returns the unadjusted depth, so callers can tell points behind the camera, whose x and y come
  // out mirrored.
  return {(nx + 1.0f) * 0.5f * size.x, (ny + 1.0f) * 0.5f * size.y, local.z};
}
