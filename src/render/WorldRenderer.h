// Draws the 3D world through the current camera: every drawn MeshRenderer flat-shaded and lit
// by the sun, ambient light and fog, opaque surfaces first, then see-through ones far to near.
// The quality level sets the render scale, multisampling and draw distance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rendering/GraphicsQuality.h"
#include "platform/rendering/Matrix4x4.h"

class Camera;
class Material;
class MeshRenderer;
class PoseInterpolator;
struct Mesh;

class WorldRenderer {
 public:
  // Needs the window's GL context current. False with `error` when the shaders do not build.
  bool Init(std::string& error);
  ~WorldRenderer();

  // Draws into the window's framebuffer of `width` x `height` pixels. Without a camera it
  // clears to the empty-screen colour.
  void Draw(int width, int height, const QualityLevelSettings& quality, const PoseInterpolator& poses,
            float stepFraction);

  // Drawn and culled objects of the last frame (for the frame-time figures).
  int DrawCalls() const { return drawCalls_; }
  // Meshes on the GPU now.
  int MeshCount() const { return static_cast<int>(meshes_.size()); }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;  // a new mesh at the same address is uploaded anew
    unsigned vao = 0, vbo = 0, ebo = 0;
    bool valid = false;
    std::uint64_t lastUsed = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
  };
  struct Transparent {
    const GpuMesh* mesh;
    const Material* material;
    Matrix4x4 model;
    unsigned first, count;
    float distance;
  };

  const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
  void Release(GpuMesh& m);
  void EnsureTarget(Target& t, int width, int height, int samples);
  void DestroyTarget(Target& t);
  void SetMaterial(const Material& m);
  void DrawPart(const GpuMesh& mesh, const Matrix4x4& model, unsigned first, unsigned count);
  void PruneMeshes();

  unsigned program_ = 0;
  int uModel_ = -1, uViewProj_ = -1, uNormalMat_ = -1, uColor_ = -1, uEmission_ = -1, uGloss_ = -1,
      uMetal_ = -1, uSunDir_ = -1, uSunColor_ = -1, uAmbient_ = -1, uEye_ = -1, uFogColor_ = -1,
      uFogRange_ = -1, uFogOn_ = -1;
  int maxSamples_ = 0;
  Target sceneTarget_;     // drawn at the render scale, multisampled when asked
  Target resolveTarget_;   // the multisampled picture resolved, when it also needs scaling
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::vector<Transparent> transparent_;
  std::uint64_t frame_ = 0;
  int drawCalls_ = 0;
};
