/*
 * Keeps two parallel lists, a material pointer and an ownership flag per slot, which have to stay
 * the same length. Shared materials are stored as given; GetMaterial swaps a slot's entry for a
 * private copy on first request, and MaterialFor picks what a sub-mesh draws with.
 */
#include "platform/rendering/MeshRenderer.h"

#include <algorithm>
#include <cassert>

namespace {
const std::shared_ptr<Material> kNone;
}  // namespace

const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() const {
  return materials_.empty() ? kNone : materials_.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    own_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    own_[0] = false;
  }
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  own_.assign(materials_.size(), false);
}

Material& MeshRenderer::GetMaterial(int slot) {
  assert(slot >= 0 && "material slots count from 0");
  const auto i = static_cast<size_t>(slot);
  if (materials_.size() <= i) {
    materials_.resize(i + 1);
    own_.resize(i + 1, false);
  }
  if (!own_[i]) {
    materials_[i] = materials_[i] ? std::make_shared<Material>(*materials_[i]) : std::make_shared<Material>();
    materials_[i]->SetName(materials_[i]->Name() + " (Instance)");
    own_[i] = true;
  }
  return *materials_[i];
}

const Material* MeshRenderer::MaterialFor(int subMesh) const {
  if (materials_.empty()) return nullptr;
  // With two materials, sub-mesh 5 gives min(5, 1) = 1, the last slot; a negative index reads slot
  // 0. If that slot is null, the first non-null material stands in.
  const size_t i = std::min(static_cast<size_t>(std::max(subMesh, 0)), materials_.size() - 1);
  if (materials_[i]) return materials_[i].get();
  for (const auto& m : materials_) {
    if (m) return m.get();
  }
  return nullptr;
}
