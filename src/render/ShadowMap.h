// The sun's shadow map: a square of depth round the ground ahead of the camera, seen from the
// sun, into which the opaque world casts before the picture is drawn; the lit programs look
// it up. Needs the window's GL context current.
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"
#include "render/DrawList.h"
#include "render/WorldPrograms.h"

struct QualityLevelSettings;

class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  ~ShadowMap();

  // Draws `casters` into a map of the level's size and reach round the ground ahead of `eye`
  // (looking along `forward`) for light travelling along `sunDir`. The draw calls it made;
  // false from Drawn() when the driver cannot hold such a map.
  int Draw(const QualityLevelSettings& quality, Vector3 eye, Vector3 forward, Vector3 sunDir,
           const std::vector<DrawItem>& casters, const WorldPrograms::CasterProgram& program);
  // Forgets the last frame's map (a frame without shadows).
  void Skip() { drawn_ = false; }

  // Drawn this frame.
  bool Drawn() const { return drawn_; }
  unsigned Texture() const { return texture_; }
  // World to the map's texture coordinates (0..1) and depth.
  const Matrix4x4& Lookup() const { return lookup_; }
  // Texels a side, 0 before any map was made.
  int Size() const { return size_; }

 private:
  void Ensure(int size);
  void Destroy();

  unsigned fbo_ = 0, texture_ = 0;
  int size_ = 0;
  Matrix4x4 lookup_;
  bool drawn_ = false;
};
