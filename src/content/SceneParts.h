// What the scene builders make their worlds of: a material of one colour and finish, and an
// object that draws a mesh, placed in its parent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Mesh.h"

namespace SceneParts {

// A material of `color` with the standard shader's smoothness and metalness. [gloss, metal: 0..1]
std::shared_ptr<Material> Paint(const std::string& name, Color color, float gloss, float metal = 0.0f);

// An object named `name` drawing `mesh` with one material a sub-mesh, at `localPosition` in
// `parent` (the scene's root when null), turned `yawDegrees` about the vertical.
GameObject& Thing(const std::string& name, std::shared_ptr<const Mesh> mesh,
                  std::vector<std::shared_ptr<Material>> materials, Vector3 localPosition, float yawDegrees = 0,
                  Transform* parent = nullptr);

}  // namespace SceneParts
