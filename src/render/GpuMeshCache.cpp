/*
 * Keeps one GPU copy per mesh address and hands out pointers to it. Upload packs and sends a mesh
 * on its first use and stamps the frame; BeginFrame advances that frame count and regularly runs
 * Prune, which compares the stamps with it. Stream serves geometry its caller owns, outside the
 * cache.
 */
#include "render/GpuMeshCache.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "render/GlHeaders.h"

namespace {

// Points the bound vertex array at a bound buffer of PackedVertex.
void SetVertexLayout() {
  // The attribute pointers remember the buffer bound to GL_ARRAY_BUFFER at this moment, so the
  // vertex buffer must be bound first.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PackedVertex), reinterpret_cast<void*>(offsetof(PackedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(PackedVertex), reinterpret_cast<void*>(offsetof(PackedVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PackedVertex), reinterpret_cast<void*>(offsetof(PackedVertex, color)));
}

}  // namespace

GpuMeshCache::~GpuMeshCache() {
  for (auto& [key, m] : meshes_) Release(m);
}

bool GpuMeshCache::BeginFrame() {
  ++frame_;
  if (frame_ % kPruneEveryFrames != 0) return false;
  Prune();
  return true;
}

// Also resets source, kept and lastUsed, which is why Upload sets them again after calling this.
// Objects never made are zero and skipped.
void GpuMeshCache::Release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ebo) glDeleteBuffers(1, &m.ebo);
  m = {};
}

const GpuMesh* GpuMeshCache::Upload(const std::shared_ptr<const Mesh>& mesh, bool keep) {
  GpuMesh& g = meshes_[mesh.get()];
  g.lastUsed = frame_;
  g.kept = g.kept || keep;
  // A known mesh ends here, also an invalid one: its entry remembers the source but stays not
  // valid, so it is not checked again.
  if (!g.source.expired() && g.source.lock() == mesh) return g.valid ? &g : nullptr;
  Release(g);
  g.source = mesh;
  g.lastUsed = frame_;
  g.kept = keep;
  std::string error;
  if (!mesh->IsValid(error)) {
    Debug::LogError("render: " + error + "; it is not drawn");
    return nullptr;  // stays invalid, so the line is written once
  }
  std::vector<PackedVertex> vertices(mesh->vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = Pack(mesh->vertices[i], mesh->normals[i], mesh->colors.empty() ? Color::White() : mesh->colors[i]);
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(PackedVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ebo);
  // The vertex array records this binding, so the element buffer must stay bound until the array
  // itself is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  glBindVertexArray(0);
  g.valid = true;
  // The map does not move its entries when it grows, so the pointer holds until Prune erases the
  // entry.
  return &g;
}

void GpuMeshCache::Stream(GpuMesh& g, std::span<const PackedVertex> vertices, std::span<const std::uint32_t> indices) {
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    SetVertexLayout();
    g.valid = true;
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // Each call replaces the whole storage, so the geometry may grow or shrink between frames.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
  // The element buffer was bound along with the vertex array.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
}

void GpuMeshCache::Prune() {
  // 10 s times 60 is 600 frames: a mesh last drawn in frame 1000 goes at the prune of frame 1680,
  // the first multiple of 120 past 1600.
  const std::uint64_t unusedFrames = static_cast<std::uint64_t>(kUnusedLifetime.count()) * kFramesPerSecond;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired() || (!it->second.kept && it->second.lastUsed + unusedFrames < frame_)) {
      Release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}
