// The meshes of the world on the GPU: each mesh goes up once, the first frame it is drawn, and
// is let go when nobody holds the mesh any more or when it has not been drawn for
// kUnusedLifetime (the scenery drawn one by one until it was merged, a street left far
// behind); a merged batch's copy is kept as long as the batch lives. Needs the window's GL
// context current.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "platform/rendering/Mesh.h"
#include "render/logic/PackedVertex.h"

// A mesh's vertex array and buffers, laid out as PackedVertex.
struct GpuMesh {
  std::weak_ptr<const Mesh> source;  // a new mesh at the same address is uploaded anew
  unsigned vao = 0, vbo = 0, ebo = 0;
  bool valid = false;
  bool kept = false;  // a batch's: its only copy, kept as long as the batch lives
  std::uint64_t lastUsed = 0;  // frame
};

class GpuMeshCache {
 public:
  // A mesh not drawn for this long is let go, counted in frames of 60 a second.
  static constexpr std::chrono::seconds kUnusedLifetime{10};
  static constexpr std::uint64_t kFramesPerSecond = 60;
  // How often, in frames, the cache looks for meshes to let go.
  static constexpr std::uint64_t kPruneEveryFrames = 120;

  GpuMeshCache() = default;
  GpuMeshCache(const GpuMeshCache&) = delete;
  GpuMeshCache& operator=(const GpuMeshCache&) = delete;
  ~GpuMeshCache();

  // Starts a frame. True on the frames it let go of what was unused, when the renderer's
  // other caches of things that may have gone prune too.
  bool BeginFrame();
  // `mesh` on the GPU, uploaded now if it is not yet, and marked used this frame; `keep` keeps
  // it however long it goes undrawn. Null for an invalid mesh, with one error line the first
  // time.
  const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh, bool keep = false);

  // Fills `g` (made the first time) with geometry that changes every frame.
  static void Stream(GpuMesh& g, std::span<const PackedVertex> vertices, std::span<const std::uint32_t> indices);
  // Deletes `g`'s GL objects and empties it.
  static void Release(GpuMesh& g);

 private:
  void Prune();

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::uint64_t frame_ = 0;
};
