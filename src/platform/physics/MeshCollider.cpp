/*
 * Turns a triangle list into a Bullet tree shape and hands it out at the object's scale. SetMesh
 * checks the input, copies it into the collider's own arrays and builds the tree over them;
 * MakeShape wraps that tree when the world places the collider. Bullet reads those arrays in
 * place, so they change only while the collider is out of the world.
 */
#include "platform/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <string>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/physics/BulletMath.h"

static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "Bullet reads the vertices in place");

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

bool MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const int> indices) {
  auto fail = [this](const std::string& why) {
    Debug::LogError("MeshCollider on '" + GetGameObject().Name() + "': " + why + "; the mesh is kept");
    return false;
  };
  if (indices.empty()) return fail("no triangles");
  if (indices.size() % 3 != 0) return fail("index count " + std::to_string(indices.size()) + " is not a multiple of 3");
  for (int index : indices) {
    if (index < 0 || static_cast<size_t>(index) >= vertices.size()) {
      return fail("index " + std::to_string(index) + " is outside the " + std::to_string(vertices.size()) + " vertices");
    }
  }
  for (const Vector3& v : vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return fail("a vertex is not finite");
  }
  // The world's shape reads the old arrays: take the collider out while they change.
  const bool wasIn = TakeOutOfWorld();
  vertices_.assign(vertices.begin(), vertices.end());
  indices_.assign(indices.begin(), indices.end());
  // The old tree refers to arrays_, so it goes before the assignment below frees them.
  tree_.reset();
  arrays_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(indices_.size() / 3), indices_.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(vertices_.size()), reinterpret_cast<btScalar*>(vertices_.data()),
      static_cast<int>(sizeof(Vector3)));
  tree_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
  if (wasIn) PutBackInWorld();
  return true;
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(Vector3 scale) const {
  // Null until a SetMesh succeeds; PhysicsWorld::Place then leaves the collider without a
  // collision object.
  if (!tree_) return nullptr;
  // The wrapper borrows the tree, so a new scale does not rebuild it.
  return std::make_unique<btScaledBvhTriangleMeshShape>(tree_.get(), ToBt(scale));
}
