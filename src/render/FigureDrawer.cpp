/*
 * Turns every enabled figure into body parts placed in the world for the frame's draw list. A
 * figure's interpolated pose places it, its animator state gives the joint angles, and these
 * become one matrix per part. Near or see-through figures are added garment by garment, while far
 * opaque ones are merged into two batches, flushed once the loop has seen every figure. The list's
 * Begin must already have run, because culling and the near/far choice read its eye and draw
 * distance.
 */
#include "render/FigureDrawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/animation/Animator.h"
#include "platform/rendering/FigureRenderer.h"
#include "render/DrawList.h"
#include "render/logic/FigurePose.h"
#include "render/logic/Frustum.h"
#include "render/logic/PoseInterpolator.h"

FigureDrawer::FigureDrawer() : parts_(FigureParts::Make()) {}

FigureDrawer::~FigureDrawer() {
  for (FarBatch& b : far_) GpuMeshCache::Release(b.gpu);
}

void FigureDrawer::Collect(const PoseInterpolator& poses, float stepFraction, const Frustum& frustum,
                           float shadowReach, DrawList& list) {
  for (const FigureRenderer* f : FigureRenderer::Enabled()) {
    const Pose drawn = poses.PoseFor(f->GetGameObject(), stepFraction);
    CollectFigure(*f, drawn, frustum.SphereVisible(drawn.position, DrawnHeight(*f)), shadowReach, list);
  }
  // Batch 0 holds the far figures in view, batch 1 those that only cast shadows; CollectFigure
  // picks the index the same way.
  Flush(far_[0], false, list);
  Flush(far_[1], true, list);
}

// The keys are bare pointers that may outlive their figures, so only the life token is consulted,
// never the key.
void FigureDrawer::Prune() {
  std::erase_if(down_, [](const auto& e) { return e.second.token.expired(); });
}

void FigureDrawer::CollectFigure(const FigureRenderer& f, const Pose& drawn, bool inView, float shadowReach,
                                 DrawList& list) {
  const float height = DrawnHeight(f);
  const float distance = Vector3::Distance(drawn.position, list.Eye());
  if (distance - height > list.DrawDistance()) return;
  // A see-through figure keeps its own draws, which blend after the opaque world.
  const bool opaque = std::min({f.skin.a, f.hair.a, f.shirt.a, f.trousers.a, f.shoes.a}) >= 0.999f;
  const bool far = opaque && distance > kNearFigureMetres;
  // Only far figures are dropped here; a near or see-through one out of view is still added.
  if (far && !inView && distance > shadowReach) return;  // neither seen nor casting a shadow seen
  FigureAngles angles;
  const Animator* animator = f.GetComponent<Animator>();
  if (animator && !animator->IsActiveAndEnabled()) {
    // The animator stopped: the person was run over and drops like a ragdoll.
    auto [it, added] = down_.try_emplace(&f);
    // An expired token under an existing key means a new figure took the old one's address, so its
    // fall starts from zero instead of inheriting the earlier time.
    if (added || it->second.token.expired()) it->second = {f.LifeToken(), Time::GameTime()};
    // Derived from the clothing and skin colours so that it stays the same from frame to frame:
    // 0.5, 0.8 and 0.2 give 498.5 + 104.8 + 3.4, cut to 606.
    const std::uint32_t seed = static_cast<std::uint32_t>(f.shirt.g * 997.0f + f.skin.r * 131.0f + f.trousers.b * 17.0f);
    angles = FigurePose::Ragdoll(static_cast<float>(Time::GameTime() - it->second.since), seed);
  } else {
    // Forgetting the figure while it is not down makes a later fall begin at time zero.
    down_.erase(&f);
    if (animator) {
      const CharacterPose pose = animator->Pose();
      angles = FigurePose::ForState(pose.stateName, pose.phase);
      // A negative next state means no transition is under way, so the current angles stand alone.
      if (pose.nextState >= 0) {
        angles = FigurePose::Blend(angles, FigurePose::ForState(pose.nextStateName, pose.nextPhase), pose.blend);
      }
    } else {
      // Without an animator the idle cycle repeats every 2 s of game time: at 5 s the phase is
      // 0.5.
      angles = FigurePose::ForState("Idle", static_cast<float>(std::fmod(Time::GameTime() / 2.0, 1.0)));
    }
  }
  std::array<FigureSegment, kFigurePartCount> segments;
  FigurePose::Segments(angles, height, segments);
  const Vector3 scale{height, height, height};
  // A figure this far is a few dozen pixels tall: its coarse parts join the far figures' one draw.
  FarFigureBatch* batch = far ? &far_[inView ? 0 : 1].parts : nullptr;
  for (int i = 0; i < kFigurePartCount; ++i) {
    const auto part = static_cast<FigurePart>(i);
    const FigureSegment& s = segments[static_cast<size_t>(i)];
    const Matrix4x4 model = Matrix4x4::TRS(drawn.position + drawn.rotation * s.position, drawn.rotation * s.rotation, scale);
    const std::shared_ptr<const Mesh>& mesh = (far ? parts_.coarse : parts_.fine)[static_cast<size_t>(i)];
    // Sub-meshes are numbered in step with GarmentsOf, so its order must match the order of
    // sub-meshes in the part's mesh.
    int subMesh = 0;
    for (const Garment garment : FigureParts::GarmentsOf(part)) {
      const Surface surface = FigureParts::SurfaceOf(garment, f);
      if (batch) {
        batch->Append(*mesh, subMesh, model, surface.color);
      } else {
        list.Add(mesh, subMesh, model, height, surface);
      }
      ++subMesh;
    }
  }
}

// The list keeps a pointer to `batch.gpu`, so this drawer must live until the list is drawn. The
// index count and box are read before Clear empties the parts for the next frame.
void FigureDrawer::Flush(FarBatch& batch, bool castsOnly, DrawList& list) {
  if (batch.parts.Empty()) return;
  GpuMeshCache::Stream(batch.gpu, batch.parts.Vertices(), batch.parts.Indices());
  // One look for all: the parts' own glosses differ by less than a pixel shows at this size.
  constexpr float kFarFigureGloss = 0.15f;
  list.AddOpaqueWorldMesh(batch.gpu, static_cast<unsigned>(batch.parts.Indices().size()), batch.parts.Box(),
                          Surface{Color::White(), Color::Black(), kFarFigureGloss, 0, 0}, castsOnly);
  batch.parts.Clear();
}
