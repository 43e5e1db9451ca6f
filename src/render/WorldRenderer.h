// Draws the 3D world through the current camera: every drawn MeshRenderer (what stands still
// merged into few draws by the StaticBatcher), every progress ring on the ground
// (FillRingDrawer), the wheels of every vehicle that has none of its own (WheelDrawer) and
// every jointed figure (FigureDrawer), flat-shaded and lit by the sun, the sky and ambient
// light, glossy surfaces mirroring the sky, in fog (WorldPrograms); opaque surfaces first,
// nearest first, then a sky with the sun wherever they left the picture empty, then
// see-through ones far to near. Quality levels with shadows draw the sun's ShadowMap first;
// the fastest mirrors only the sky's gradient. The quality level also sets the render scale,
// multisampling (RenderTargets) and draw distance. Opaque things wholly behind the nearest
// buildings' Occluder boxes are left out (OcclusionCuller), which leaves the picture as it
// would be; CITYBUS_DRAW_HIDDEN=1 draws them all, to compare.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Matrix4x4.h"
#include "render/DrawList.h"
#include "render/FigureDrawer.h"
#include "render/FillRingDrawer.h"
#include "render/GpuMeshCache.h"
#include "render/RenderTargets.h"
#include "render/ShadowMap.h"
#include "render/WheelDrawer.h"
#include "render/WorldPrograms.h"
#include "render/logic/Frustum.h"
#include "render/logic/OcclusionCuller.h"
#include "render/logic/SkyLook.h"
#include "render/logic/StaticBatcher.h"

class Camera;
class PoseInterpolator;
struct QualityLevelSettings;
struct RenderSettings;

class WorldRenderer {
 public:
  // What the last frame did, for the frame-time figures.
  struct FrameCounts {
    int drawCalls = 0;  // shadow map included
    // Opaque pieces in view left out as wholly behind the occluders, and their triangles.
    int hiddenObjects = 0;
    long long hiddenTriangles = 0;
  };

  WorldRenderer();
  // Needs the window's GL context current. False with `error` when the shaders do not build.
  bool Init(std::string& error);
  ~WorldRenderer();

  // Draws into the window's framebuffer of `width` x `height` pixels. Without a camera it
  // clears to the empty-screen colour.
  void Draw(int width, int height, const QualityLevelSettings& quality, const PoseInterpolator& poses,
            float stepFraction);

  const FrameCounts& LastFrame() const { return counts_; }

 private:
  // Where this frame is seen from.
  struct View {
    Vector3 eye;
    Quaternion look;
    float zNear, drawDistance;  // metres
    Matrix4x4 viewProj;
    Frustum frustum;
  };
  View ViewFrom(const Camera& camera, int width, int height, const QualityLevelSettings& quality,
                const PoseInterpolator& poses, float stepFraction) const;
  // Gathers this frame's pieces; far figures out of view only within `shadowReach`, for their
  // shadows.
  void Collect(const PoseInterpolator& poses, float stepFraction, const View& view, float shadowReach);
  void CollectRenderers(const PoseInterpolator& poses, float stepFraction);
  // Chooses this frame's lit programs and sets their uniforms: the camera, the light, the sky
  // and the fog.
  void SetFrame(const QualityLevelSettings& quality, const View& view, const RenderSettings& settings);
  // The opaque pieces in view that the occluders leave, nearest first.
  void DrawOpaque(const View& view);
  void DrawSky(const View& view);
  void DrawTransparent(const View& view);
  // Draws with the program its surface needs, switching to it when it is not the one in use.
  void DrawPiece(const DrawItem& item);

  WorldPrograms programs_;
  GpuMeshCache meshes_;
  DrawList list_{meshes_};
  StaticBatcher batcher_;
  FigureDrawer figures_;
  WheelDrawer wheels_;
  FillRingDrawer rings_;
  ShadowMap shadowMap_;
  RenderTargets targets_;
  OcclusionCuller culler_;
  bool drawHidden_ = false;  // CITYBUS_DRAW_HIDDEN set: nothing is left out (to compare pictures)
  std::vector<const DrawItem*> visible_;  // this frame's opaque pieces in view, nearest first
  const WorldPrograms::LitProgram* glossy_ = nullptr;  // this frame's for surfaces that mirror the sky
  const WorldPrograms::LitProgram* matte_ = nullptr;   // and for those too matte to show it
  const WorldPrograms::LitProgram* u_ = nullptr;       // in use
  unsigned skyVao_ = 0;
  SkyLook sky_;
  FrameCounts counts_;
};
