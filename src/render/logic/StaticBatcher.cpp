/*
 * Merges still, opaque renderers into shared world-space meshes, one set per ground square. Update
 * runs in a fixed order: it compares each drawn renderer with its remembered pose and look hash,
 * breaks up squares that changed, drops old members, marks squares with ready members, merges
 * those and finally rebuilds the flat list that Batches returns. The frame counter ties this
 * together, since a member counts as present only if it was seen in the current frame; Covers
 * therefore answers for the latest Update.
 */
#include "render/logic/StaticBatcher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/Transform.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Mesh.h"
#include "platform/rendering/MeshRenderer.h"

namespace {

// What the front end draws a sub-mesh without a material in.
const Color kDefaultColor{0.8f, 0.8f, 0.8f, 1};

// Folds one value into a running hash; the order of the values matters, so swapping two
// sub-meshes' colours gives a different result.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}
std::uint64_t Mix(std::uint64_t h, float f) { return Mix(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
std::uint64_t Mix(std::uint64_t h, Color c) { return Mix(Mix(Mix(Mix(h, c.r), c.g), c.b), c.a); }

StaticBatcher::Look LookFor(const Material* m, float glow) {
  if (!m) return {Color::Black(), 0, 0, glow};
  return {m->GetColor("_EmissionColor"), std::clamp(m->GetFloat("_Glossiness"), 0.0f, 1.0f),
          std::clamp(m->GetFloat("_Metallic"), 0.0f, 1.0f), glow};
}

}  // namespace

// Hashes the material values themselves, so editing a material in place shows up as a change. The
// mesh counts by its address alone. One sub-mesh with alpha below 0.999 makes the whole renderer
// not opaque.
std::uint64_t StaticBatcher::LookOf(const MeshRenderer& r, bool& opaque) {
  const Mesh& mesh = *r.GetMesh();
  std::uint64_t h = Mix(0, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&mesh)));
  opaque = true;
  for (int s = 0; s < mesh.SubMeshCount(); ++s) {
    const Material* m = r.MaterialFor(s);
    const Color c = m ? m->GetColor() : kDefaultColor;
    const Look look = LookFor(m, 0);
    if (c.a < 0.999f) opaque = false;
    h = Mix(Mix(Mix(Mix(h, c), look.emission), look.gloss), look.metal);
  }
  return h;
}

void StaticBatcher::Update() {
  ++frame_;
  bool changed = false;
  for (const MeshRenderer* r : MeshRenderer::Enabled()) {
    if (!r->IsDrawn()) continue;
    const Pose pose = Pose::Of(r->GetTransform());
    bool opaque = false;
    const std::uint64_t look = LookOf(*r, opaque);
    const Vector3 centre = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale).MultiplyPoint3x4(r->GetMesh()->bounds.center);
    // The bounds' centre alone picks the square, however far the mesh reaches. Floor keeps squares
    // even across zero: x = 100 gives 2, x = -10 gives -1.
    const Cell cell{static_cast<int>(std::floor(centre.x / kCellMetres)), static_cast<int>(std::floor(centre.z / kCellMetres))};
    auto [it, added] = members_.try_emplace(r);
    Member& m = it->second;
    if (added || m.token.expired()) {
      m = Member{};
      m.token = r->LifeToken();
    } else if (m.seen + 1 == frame_ && m.pose == pose && m.look == look) {
      // A renderer first seen in frame 1 has 0 here, reaches 2 in frame 3 and can be merged in
      // that same Update.
      ++m.still;
      m.seen = frame_;
      continue;
    } else if (m.merged) {
      m.mover = true;  // it moves after all: merging it again would only break up again
      // Must come before the new cell is stored below: the batch holding it belongs to the old
      // square.
      BreakUp(m.cell);
      changed = true;
    }
    m.pose = pose;
    m.look = look;
    m.opaque = opaque;
    m.cell = cell;
    m.still = 0;
    m.seen = frame_;
  }
  for (auto it = members_.begin(); it != members_.end();) {
    Member& m = it->second;
    const bool gone = m.token.expired();
    if (m.merged && (gone || m.seen != frame_)) {
      BreakUp(m.cell);  // hidden, disabled or destroyed: its square must not draw it
      changed = true;
    }
    // The 600 frames of grace let the mover mark outlast a spell of being hidden. A member last
    // seen in frame 100 is erased in frame 701.
    if (gone || m.seen + 600 < frame_) {
      it = members_.erase(it);
    } else {
      ++it;
    }
  }
  // After every break-up: a broken square is merged again at once, without what changed.
  for (const auto& [r, m] : members_) {
    if (!m.merged && !m.mover && m.opaque && m.still >= kStillFrames && m.seen == frame_) squares_[m.cell].wanted = true;
  }
  for (auto& [cell, square] : squares_) {
    if (square.wanted) {
      Merge(cell);
      changed = true;
    }
  }
  if (changed) Gather();
}

bool StaticBatcher::Covers(const MeshRenderer& renderer) const {
  auto it = members_.find(&renderer);
  return it != members_.end() && it->second.merged && it->second.seen == frame_;
}

int StaticBatcher::MergedCount() const {
  return static_cast<int>(std::count_if(members_.begin(), members_.end(), [](const auto& e) { return e.second.merged; }));
}

// Clears only the merged flags and leaves the still counts alone, so the unchanged neighbours
// qualify again within the same Update. Nothing is erased from the member map, which the caller
// may be iterating.
void StaticBatcher::BreakUp(Cell cell) {
  auto sq = squares_.find(cell);
  if (sq == squares_.end()) return;
  sq->second.batches.clear();
  for (auto& [r, m] : members_) {
    if (m.cell == cell) m.merged = false;
  }
}

// Rebuilds the square from its renderers' own meshes rather than adding to the old batches, so
// members already merged are taken in again beside the new ones.
void StaticBatcher::Merge(Cell cell) {
  Square& square = squares_[cell];
  square.wanted = false;
  square.batches.clear();
  std::vector<std::pair<Look, std::shared_ptr<Mesh>>> groups;
  std::vector<std::uint32_t> remap;
  for (auto& [r, m] : members_) {
    if (m.cell != cell) continue;
    m.merged = false;
    // The token test has to come before the raw pointer is used below, as the renderer may be
    // gone.
    if (m.mover || !m.opaque || m.still < kStillFrames || m.seen != frame_ || m.token.expired()) continue;
    const Mesh& mesh = *r->GetMesh();
    std::string error;
    if (!mesh.IsValid(error)) continue;  // drawn (and reported) one by one instead
    const Matrix4x4 model = Matrix4x4::TRS(m.pose.position, m.pose.rotation, m.pose.scale);
    const Matrix4x4 inverse = model.Inverse();
    // A mirroring scale turns the faces inside out once they are in world space: wind them back.
    const float det = model(0, 0) * (model(1, 1) * model(2, 2) - model(1, 2) * model(2, 1)) -
                      model(0, 1) * (model(1, 0) * model(2, 2) - model(1, 2) * model(2, 0)) +
                      model(0, 2) * (model(1, 0) * model(2, 1) - model(1, 1) * model(2, 0));
    const bool mirrored = det < 0;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
      const SubMesh part = mesh.GetSubMesh(s);
      if (part.indexCount == 0) continue;
      const Material* material = r->MaterialFor(s);
      const Color tint = material ? material->GetColor() : kDefaultColor;
      const Look look = LookFor(material, part.glow);
      auto g = std::find_if(groups.begin(), groups.end(), [&look](const auto& e) { return e.first == look; });
      if (g == groups.end()) {
        groups.emplace_back(look, std::make_shared<Mesh>());
        g = groups.end() - 1;
        g->second->name = "Batch";
      }
      Mesh& out = *g->second;
      // Maps a source vertex to its copy in the batch, the maximum meaning not copied yet. It
      // restarts for each sub-mesh because the tint is baked into the copy: a vertex shared by two
      // sub-meshes needs one for each.
      remap.assign(mesh.vertices.size(), std::numeric_limits<std::uint32_t>::max());
      for (std::uint32_t k = part.indexStart; k < part.indexStart + part.indexCount; ++k) {
        const std::uint32_t corner = (k - part.indexStart) % 3;
        // Swaps the second and third corners of a mirrored triangle: indices 3, 4, 5 are read as
        // 3, 5, 4.
        const std::uint32_t from = !mirrored || corner == 0 ? k : corner == 1 ? k + 1 : k - 1;
        const std::uint32_t v = mesh.indices[from];
        if (remap[v] == std::numeric_limits<std::uint32_t>::max()) {
          remap[v] = static_cast<std::uint32_t>(out.vertices.size());
          out.vertices.push_back(model.MultiplyPoint3x4(mesh.vertices[v]));
          // Normals by the inverse transpose, so stretched boxes keep their faces lit right.
          const Vector3 n = mesh.normals[v];
          // Reads the inverse by columns, which transposes it. Under a scale of 2 along x, normal
          // (1, 1, 0) becomes (0.5, 1, 0) before normalizing.
          const Vector3 tn{inverse(0, 0) * n.x + inverse(1, 0) * n.y + inverse(2, 0) * n.z,
                           inverse(0, 1) * n.x + inverse(1, 1) * n.y + inverse(2, 1) * n.z,
                           inverse(0, 2) * n.x + inverse(1, 2) * n.y + inverse(2, 2) * n.z};
          out.normals.push_back(tn.SqrMagnitude() > 0 ? tn.Normalized() : Vector3::Up());
          const Color c = mesh.colors.empty() ? Color::White() : mesh.colors[v];
          // With the tint in the vertices, renderers of different colours can share a batch. Alpha
          // is 1 since only opaque members get this far.
          out.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, 1});
        }
        out.indices.push_back(remap[v]);
      }
    }
    m.merged = true;
  }
  for (auto& [look, mesh] : groups) {
    // The bounds have to be taken while the vertices exist; DropGeometry keeps them.
    mesh->RecalculateBounds();
    square.batches.push_back({std::move(mesh), look});
  }
}

void StaticBatcher::DropGeometry() {
  for (auto& [cell, square] : squares_) {
    for (Batch& b : square.batches) {
      // No indices means an earlier call already emptied this mesh; going on would overwrite its
      // kept index count with 0.
      if (b.mesh->indices.empty()) continue;
      b.mesh->subMeshes = {{0, static_cast<std::uint32_t>(b.mesh->indices.size()), 0}};  // what to draw, still
      // Swapped with empty ones: clear() would keep the memory.
      std::vector<Vector3>().swap(b.mesh->vertices);
      std::vector<Vector3>().swap(b.mesh->normals);
      std::vector<Color>().swap(b.mesh->colors);
      std::vector<std::uint32_t>().swap(b.mesh->indices);
    }
  }
}

// Copies share their meshes with the squares, so geometry dropped there is gone from this list
// too.
void StaticBatcher::Gather() {
  batches_.clear();
  for (const auto& [cell, square] : squares_) batches_.insert(batches_.end(), square.batches.begin(), square.batches.end());
}
