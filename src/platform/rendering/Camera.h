// A viewpoint the world is drawn from. Of the cameras that are enabled on active objects, the
// one with the highest depth draws (ties: the one enabled first). Looks along its transform's
// forward (+z) with y up. Headless runs keep it as data and still answer the ray queries.
#pragma once

#include "platform/Math.h"
#include "platform/rendering/EnabledRegistry.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Ray.h"

class Camera : public EnabledRegistry<Camera> {
 public:
  float fieldOfView = 60.0f;        // vertical at 16:9 and wider, degrees [Limit: 1..179]
  float nearClipPlane = 0.3f;       // metres [Limit: > 0]
  float farClipPlane = 1000.0f;     // metres [Limit: > nearClipPlane]
  float depth = 0.0f;               // the highest enabled depth draws
  Color backgroundColor{0.55f, 0.74f, 0.92f, 1.0f};  // the sky behind everything

  // The camera that draws now, or nullptr when none is enabled.
  static Camera* Current();

  // The size in pixels of the picture the cameras draw (the front end sets its window's;
  // headless runs keep 1920 x 1080). [Limit: >= 1 each]
  static void SetScreenSize(int width, int height);
  static Vector2 ScreenSize();
  float Aspect() const;
  // The vertical field of view at `aspect` (width / height), degrees: `fieldOfView` from 16:9
  // to the widest pictures (which see more at the sides); in a narrower picture a wider one,
  // so that it still sees what 16:9 sees from side to side (a 4:3 window sees more above and
  // below instead of less of the street's sides).
  static float VerticalFieldOfView(float fieldOfView, float aspect);

  // World to the eye space OpenGL expects (right-handed, looking down -z).
  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;

  // The ray from the camera through a screen point in pixels (origin bottom left, y up),
  // starting on the near plane.
  Ray ScreenPointToRay(Vector2 screenPoint) const;
  // A world point on the screen: x, y in pixels (origin bottom left), z its distance in front
  // of the camera in metres (negative behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;
};
