// A triangle mesh collider: roads, kerbs and building shells. It never becomes a moving part
// of a body; with a Rigidbody above it, it still only follows its transform.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/physics/Collider.h"

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  // Takes the triangles: `vertices` in the object's own space, metres, and three indices per
  // triangle. Bad data (no triangles, a count that is not a multiple of 3, an index out of
  // range, a vertex that is not finite) logs one error line, keeps the mesh it had and
  // returns false.
  bool SetMesh(std::span<const Vector3> vertices, std::span<const int> indices);
  const std::vector<Vector3>& Vertices() const { return vertices_; }
  const std::vector<int>& Indices() const { return indices_; }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vector3 scale) const override;
  bool CanJoinBody() const override { return false; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<int> indices_;
  // Bullet reads the arrays above through these; the tree is built once per mesh.
  std::unique_ptr<btTriangleIndexVertexArray> arrays_;
  std::unique_ptr<btBvhTriangleMeshShape> tree_;
};
