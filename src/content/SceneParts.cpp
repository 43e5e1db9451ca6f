/*
 * Makes shared materials and assembles objects from a transform and a mesh renderer, so one
 * material or mesh can serve many objects.
 */
#include "content/SceneParts.h"

#include <utility>

#include "platform/rendering/MeshRenderer.h"

namespace SceneParts {

std::shared_ptr<Material> Paint(const std::string& name, Color color, float gloss, float metal) {
  auto m = std::make_shared<Material>(name, color);
  // Neither value is clamped here; callers keep both within 0..1.
  m->SetFloat("_Glossiness", gloss);
  m->SetFloat("_Metallic", metal);
  return m;
}

GameObject& Thing(const std::string& name, std::shared_ptr<const Mesh> mesh,
                  std::vector<std::shared_ptr<Material>> materials, Vector3 localPosition, float yawDegrees,
                  Transform* parent) {
  GameObject& o = GameObject::Create(name);
  // Attached before the pose is written, so the local position and yaw below have the last word.
  if (parent) o.GetTransform().SetParent(parent, false);
  o.GetTransform().SetLocalPosition(localPosition);
  o.GetTransform().SetLocalEulerAngles({0, yawDegrees, 0});
  MeshRenderer& r = o.AddComponent<MeshRenderer>();
  // The moves empty only this call's own copies of the pointers.
  r.SetMesh(std::move(mesh));
  r.SetSharedMaterials(std::move(materials));
  return o;
}

}  // namespace SceneParts
