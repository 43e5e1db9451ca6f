// Draws a mesh with one material per sub-mesh. Headless runs keep it as data.
#pragma once

#include <memory>
#include <vector>

#include "platform/rendering/EnabledRegistry.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Mesh.h"

class MeshRenderer : public EnabledRegistry<MeshRenderer> {
 public:
  const std::shared_ptr<const Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

  // ---- shared materials: a change shows on every renderer that uses the same material ----
  // The material of slot 0, or null when none is set.
  const std::shared_ptr<Material>& SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
  // One material per sub-mesh; a sub-mesh without one draws with the last material given.
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

  // ---- this renderer's own materials ----
  // This renderer's own copy of slot `slot`, made from the shared one the first time it is
  // asked for; changing it changes this renderer alone. A slot that has no material gets a
  // white one. [slot >= 0]
  Material& GetMaterial(int slot = 0);

  // The material a sub-mesh draws with, or null when the renderer has none at all.
  const Material* MaterialFor(int subMesh) const;

  // Hidden renderers are not drawn; their object keeps running.
  bool IsVisible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  // Drawn this frame: visible, enabled, on an active object, with a mesh.
  bool IsDrawn() const { return visible_ && mesh_ && IsActiveAndEnabled(); }

 private:
  std::shared_ptr<const Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> own_;  // slot i is this renderer's copy
  bool visible_ = true;
};
