// Draws the 3D world through the current camera: every drawn MeshRenderer (what stands still
// merged into few draws by the StaticBatcher), every progress ring on the ground, the wheels
// of every vehicle that has none of its own (turned and steered as the vehicle's wheels are)
// and every jointed figure, flat-shaded and lit by the sun, the sky and ambient light, glossy
// surfaces mirroring the sky, in fog; opaque surfaces first, then a sky with the
// sun wherever they left the picture empty, then see-through ones far to near. Quality levels
// with shadows draw the sun's shadow map first; the fastest mirrors only the sky's gradient.
// The quality level also sets the render scale, multisampling and draw distance. Opaque things
// wholly behind the nearest buildings' Occluder boxes are left out (OcclusionBuffer), which
// leaves the picture as it would be.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/GraphicsQuality.h"
#include "platform/rendering/Matrix4x4.h"
#include "platform/rendering/Mesh.h"
#include "render/logic/FigurePose.h"
#include "render/logic/OcclusionBuffer.h"
#include "render/logic/StaticBatcher.h"

class Camera;
class FigureRenderer;
class FillRing;
class Material;
class PoseInterpolator;
struct RenderSettings;
class VehicleController;
struct Pose;

class WorldRenderer {
 public:
  // Needs the window's GL context current. False with `error` when the shaders do not build.
  bool Init(std::string& error);
  ~WorldRenderer();

  // Draws into the window's framebuffer of `width` x `height` pixels. Without a camera it
  // clears to the empty-screen colour.
  void Draw(int width, int height, const QualityLevelSettings& quality, const PoseInterpolator& poses,
            float stepFraction);

  // Draw calls of the last frame, shadow map included (for the frame-time figures).
  int DrawCalls() const { return drawCalls_; }
  // Meshes on the GPU now.
  int MeshCount() const { return static_cast<int>(meshes_.size()); }
  // Renderers drawn merged with others this frame.
  int MergedCount() const { return batcher_.MergedCount(); }

 private:
  struct GpuMesh {
    std::weak_ptr<const Mesh> source;  // a new mesh at the same address is uploaded anew
    unsigned vao = 0, vbo = 0, ebo = 0;
    bool valid = false;
    bool kept = false;  // a batch's: its only copy, kept as long as the batch lives
    std::uint64_t lastUsed = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
  };
  // How one surface looks.
  struct Surface {
    Color color;
    Color emission;
    float gloss = 0, metal = 0, glow = 0;
  };
  // One piece to draw this frame.
  struct Item {
    const GpuMesh* mesh;
    unsigned first, count;
    Matrix4x4 model;
    Surface surface;
    Vector3 centre;
    float radius;
    float distance;  // from the eye, metres
    bool castsOnly;  // out of view: drawn into the shadow map only
    Bounds box;      // the mesh's, before `model`
  };
  // Body-part meshes of the figures, built once at unit height, and coarser ones for far figures.
  struct FigureMeshes {
    std::array<std::shared_ptr<const Mesh>, kFigurePartCount> parts, coarse;
  };
  struct GpuVertex {
    float position[3];
    float normal[3];
    std::uint8_t color[4];
  };
  // Far figures' parts, placed in the world and coloured by their surfaces, drawn in one call.
  struct FarFigures {
    std::vector<GpuVertex> vertices;
    std::vector<std::uint32_t> indices;
    Vector3 low, high;  // the box round the vertices
    GpuMesh gpu;        // refilled each frame
    void Append(const Mesh& mesh, int subMesh, const Matrix4x4& model, Color color);
  };
  // Beyond this a figure is drawn coarse with the other far figures.
  static constexpr float kNearFigureMetres = 25.0f;
  struct Down {
    std::weak_ptr<void> token;
    double since;  // game time the figure dropped
  };
  struct WheelSet {
    std::weak_ptr<void> token;
    bool ownWheels;  // the vehicle draws its own wheels as renderers
  };

  bool BuildPrograms(std::string& error);
  bool BuildWorldProgram(int shadow, int mirror, std::string& error);
  const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh, bool keep = false);
  // Points the bound vertex array at a bound buffer of GpuVertex.
  static void SetVertexLayout();
  void Release(GpuMesh& m);
  void EnsureTarget(Target& t, int width, int height, int samples);
  void DestroyTarget(Target& t);
  void EnsureShadowMap(int size);
  void DestroyShadowMap();
  void PruneMeshes();

  // Gathers this frame's items within `drawDistance` of `eye`; far figures out of the view of
  // `viewProj` only within `shadowReach`, for their shadows.
  void Collect(const PoseInterpolator& poses, float stepFraction, Vector3 eye, float drawDistance,
               const Matrix4x4& viewProj, float shadowReach);
  void Add(const std::shared_ptr<const Mesh>& mesh, int subMesh, const Matrix4x4& model, float scale,
           const Surface& surface, Vector3 eye, float drawDistance);
  void CollectWheels(const VehicleController& v, const Pose& actual, const Pose& drawn, Vector3 eye,
                     float drawDistance);
  void CollectFigure(const FigureRenderer& f, const Pose& drawn, Vector3 eye, float drawDistance, bool inView,
                     float shadowReach);
  // Adds the far figures gathered this frame as one item and empties the batch for the next.
  void FlushFarFigures(FarFigures& batch, bool castsOnly, Vector3 eye);
  void CollectFillRing(const FillRing& ring, Vector3 eye, float drawDistance);
  bool HasOwnWheels(const VehicleController& v);

  // Drops from visible_ what stands wholly behind the occluders nearest the eye.
  void DropHidden(const Matrix4x4& viewProj, Vector3 eye, float zNear, float drawDistance);
  void DrawShadowMap(const QualityLevelSettings& quality, Vector3 eye, Vector3 forward, Vector3 sunDir);
  void DrawSky(const Matrix4x4& viewProj, Vector3 eye);
  void SetSurface(const Surface& s);
  // Draws with the program its surface needs, switching to it when it is not the one in use.
  void DrawItem(const Item& item);

  // The lit programs and their uniforms.
  struct World {
    unsigned program = 0;
    int model = -1, viewProj = -1, normalMat = -1, color = -1, emission = -1, gloss = -1, metal = -1, glow = -1,
        sunDir = -1, sunColor = -1, ambient = -1, eye = -1, fogColor = -1, fogRange = -1, fogOn = -1, zenith = -1,
        horizon = -1, ground = -1, shadowLookup = -1, shadowMap = -1, shadowTexel = -1;
  };
  // The world's programs: [no shadow, one tap of the shadow map, nine taps]
  // [mirroring nothing, the sky's gradient, the whole sky].
  static constexpr int kShadowKinds = 3, kMirrorKinds = 3;
  World world_[kShadowKinds][kMirrorKinds];
  const World* glossy_ = &world_[0][0];  // this frame's for surfaces that mirror the sky
  const World* matte_ = &world_[0][0];   // and for those too matte to show it
  const World* u_ = &world_[0][0];       // in use
  // Sets the frame's uniforms of a world program: the camera, the light, the sky and the fog.
  void SetFrame(const World& w, const Matrix4x4& viewProj, Vector3 eye, const RenderSettings& settings,
                float drawDistance);
  unsigned depthProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
  struct {
    int model = -1, lightViewProj = -1;
  } ud_;
  struct {
    int invViewProj = -1, eye = -1, zenith = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1;
  } us_;
  int maxSamples_ = 0;
  Target sceneTarget_;     // drawn at the render scale, multisampled when asked
  Target resolveTarget_;   // the multisampled picture resolved, when it also needs scaling
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  Matrix4x4 lightViewProj_;
  Matrix4x4 shadowLookup_;  // world to the shadow map's texture coordinates and depth
  bool shadowsThisFrame_ = false;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  StaticBatcher batcher_;
  std::vector<Item> opaque_, transparent_;
  std::vector<const Item*> visible_;  // this frame's opaque items in view, nearest first
  OcclusionBuffer occlusion_;
  struct Blocker {
    float distance;  // from the eye, metres
    Matrix4x4 model;
    Bounds box;
  };
  std::vector<Blocker> occluders_;  // this frame's in view
  bool drawHidden_ = false;  // CITYBUS_DRAW_HIDDEN set: nothing is dropped (to compare pictures)
  FigureMeshes figure_;
  FarFigures farFigures_[2];  // [in view, out of view]
  std::unordered_map<float, std::shared_ptr<const Mesh>> wheelMeshes_;  // by radius
  // Progress ring arcs by inner and outer radius and segments.
  std::map<std::tuple<float, float, int>, std::shared_ptr<const Mesh>> ringMeshes_;
  std::unordered_map<const FigureRenderer*, Down> down_;
  std::unordered_map<const VehicleController*, WheelSet> wheelSets_;
  std::shared_ptr<Material> tyre_, rim_;
  std::uint64_t frame_ = 0;
  int drawCalls_ = 0;
  // The look of the sky this frame.
  Color zenith_, horizon_, ground_;
  Vector3 sunDir_{0, -1, 0};
  Color sunColor_;
};
