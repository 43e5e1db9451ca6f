// Builds flat-shaded meshes face by face: every face gets its own vertices and the normal of
// its plane, so the game's low-poly look needs no smoothing. Shapes are given by an outward
// hint and wound clockwise seen from outside (see Mesh.h). Distances in metres.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Mesh.h"

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name);

  // Starts the next sub-mesh (material slot); faces added before the first call go to slot 0.
  void BeginSubMesh();
  // Vertex colour of the faces added from now on (white by default).
  void SetColor(Color c) { color_ = c; }
  // The current sub-mesh glows in its own colour (neon strips, lamp glass). [0..1]
  void SetGlow(float glow);

  // A triangle whose front faces `outward`; zero-area triangles are dropped.
  void AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 outward);
  // A planar quad a-b-c-d (in order round its edge) whose front faces `outward`.
  void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 outward);
  // A box of `size` centred on `center`, turned by `rotation`.
  void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::Identity());
  // A cylinder from `from` to `to` with closed ends. [segments >= 3]
  void AddCylinder(Vector3 from, Vector3 to, float radius, int segments, bool caps = true);
  // A cone with its base disc at `base` and its tip at `tip`. [segments >= 3]
  void AddCone(Vector3 base, Vector3 tip, float radius, int segments);
  // A sphere of latitude rings and longitude segments, stretched by `scale` on each axis;
  // `stretch` inserts a straight band of that height at the equator (a capsule).
  // [rings >= 2, segments >= 3]
  void AddSphere(Vector3 center, float radius, int rings, int segments, Vector3 scale = Vector3::One(),
                 float stretch = 0.0f);
  // A flat ring (or a disc when inner is 0) facing `up` round `center`. [segments >= 3]
  void AddRing(Vector3 center, float innerRadius, float outerRadius, int segments,
               Vector3 up = Vector3::Up());

  // The mesh made so far, with its bounds. The builder is empty afterwards.
  std::shared_ptr<Mesh> Build();

 private:
  void Push(Vector3 p, Vector3 n);
  std::shared_ptr<Mesh> mesh_;
  Color color_ = Color::White();
  bool anyColor_ = false;
  std::vector<float> glow_;  // per sub-mesh, as set
  int slot_ = 0;
};
