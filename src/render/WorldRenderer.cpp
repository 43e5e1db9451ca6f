/*
 * Draw runs a frame in a fixed order: it works out the view, gathers pieces into list_, draws the
 * shadow map from them, then draws opaque pieces, sky and see-through pieces into the render
 * targets. Init must have succeeded first, as it builds the programs these passes use. SetFrame
 * picks a matte and a glossy program for the frame, and DrawPiece switches between them, with u_
 * recording which one is bound. Code that binds another program in between has to restore u_'s.
 */
#include "render/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/GraphicsQuality.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/RenderSettings.h"
#include "platform/vehicle/ChaseCamera.h"
#include "render/GlHeaders.h"
#include "render/logic/PoseInterpolator.h"
#include "render/logic/ViewMatrix.h"

namespace {
// Alpha is dropped; the shaders take these colours as vec3.
void Uniform(int location, Color c) { glUniform3f(location, c.r, c.g, c.b); }
void Uniform(int location, Vector3 v) { glUniform3f(location, v.x, v.y, v.z); }
}  // namespace

WorldRenderer::WorldRenderer() = default;

bool WorldRenderer::Init(std::string& error) {
  if (!programs_.Build(error)) return false;
  glGenVertexArrays(1, &skyVao_);  // core profile draws need a vertex array, even an empty one
  targets_.Init();
  const char* drawHidden = std::getenv("CITYBUS_DRAW_HIDDEN");
  // Unset, empty or exactly "0" keeps occlusion culling on. Other values, even "false", turn it
  // off.
  drawHidden_ = drawHidden && *drawHidden && std::string(drawHidden) != "0";
  return true;
}

WorldRenderer::~WorldRenderer() {
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
}

void WorldRenderer::Draw(int width, int height, const QualityLevelSettings& quality, const PoseInterpolator& poses,
                         float stepFraction) {
  // Reset before the early return below, so a frame without a camera reports zeros and not the
  // previous frame's counts.
  counts_ = {};
  if (meshes_.BeginFrame()) {
    figures_.Prune();
    wheels_.Prune();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  const Camera* camera = Camera::Current();
  if (!camera) {
    glClearColor(0.05f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  const View view = ViewFrom(*camera, width, height, quality, poses, stepFraction);
  const RenderSettings& settings = RenderSettings::Current();
  const Light* sun = Light::Sun();
  // Kept in a member because the shadow map, SetFrame and DrawSky all read it, so it has to be set
  // before any of them runs. The sun may be null here.
  sky_ = SkyLook::Of(settings, camera->backgroundColor, sun);

  // Must come before Collect, which takes the merged batches from the batcher and asks it which
  // renderers they cover.
  batcher_.Update();
  const bool shadows = quality.shadows && quality.shadowMapSize > 0 && sun && sun->shadows;
  // The shadow map's square reaches about its side from the eye; a few metres more for the
  // length of a figure's shadow.
  Collect(poses, stepFraction, view, shadows ? quality.shadowDistanceMetres + 5.0f : 0.0f);
  // Only after Collect, which uploads the batches' meshes from this geometry.
  batcher_.DropGeometry();
  shadowMap_.Skip();
  if (shadows) {
    // Takes the whole opaque list, before DrawOpaque filters it by the view frustum, so something
    // outside the picture can still cast a shadow into it.
    counts_.drawCalls += shadowMap_.Draw(quality, view.eye, view.look * Vector3::Forward(), sky_.sunDir,
                                         list_.Opaque(), programs_.Caster());
  }

  targets_.Begin(width, height, quality);
  const Color background = camera->backgroundColor;
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetFrame(quality, view, settings);
  DrawOpaque(view);
  // The sky only where nothing opaque was drawn, before the see-through surfaces blend over it.
  if (settings.sky) {
    DrawSky(view);
    // DrawSky leaves its own program bound while u_ still names a lit one. DrawPiece skips the
    // bind when the program it wants equals u_, so without this line see-through pieces could be
    // drawn with the sky's program.
    glUseProgram(u_->program);
  }
  DrawTransparent(view);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  targets_.Finish();
}

WorldRenderer::View WorldRenderer::ViewFrom(const Camera& camera, int width, int height,
                                            const QualityLevelSettings& quality, const PoseInterpolator& poses,
                                            float stepFraction) const {
  // Where the eye is: a camera riding on a vehicle rides on it where the vehicle is drawn.
  Vector3 eye = camera.GetTransform().Position();
  Quaternion look = camera.GetTransform().Rotation();
  // The camera's transform follows the vehicle's actual pose, but the picture shows the
  // interpolated one. With the vehicle at x = 10 but drawn at 9.5, and no turn between the two, an
  // eye at x = 4 moves to 3.5 and keeps its distance. Without a live target the camera's own
  // transform is used unchanged.
  if (const ChaseCamera* chase = camera.GetComponent<ChaseCamera>()) {
    if (const GameObject* target = chase->Target.Get()) {
      const Pose actual = Pose::Of(target->GetTransform());
      const Pose drawn = poses.PoseFor(*target, stepFraction);
      eye = Pose::Carry(actual, drawn, eye);
      look = Pose::Carry(actual, drawn, look);
    }
  }
  const float drawDistance = std::min(camera.farClipPlane, quality.drawDistanceMetres);
  // A perspective projection needs a near plane above zero.
  const float zNear = std::max(camera.nearClipPlane, 1e-3f);
  // A window of height 0 would otherwise divide by zero.
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  // The far plane is kept at twice the near distance or more, so the depth range can't collapse:
  // near 0.3 with a draw distance of 0.1 gives far 0.6.
  const Matrix4x4 projection = Matrix4x4::Perspective(Camera::VerticalFieldOfView(camera.fieldOfView, aspect), aspect,
                                                      zNear, std::max(drawDistance, zNear * 2.0f));
  const Matrix4x4 viewProj = projection * ViewOf(eye, look);
  return {eye, look, zNear, drawDistance, viewProj, Frustum(viewProj)};
}

void WorldRenderer::Collect(const PoseInterpolator& poses, float stepFraction, const View& view, float shadowReach) {
  list_.Begin(view.eye, view.drawDistance);
  for (const StaticBatcher::Batch& b : batcher_.Batches()) {
    if (!meshes_.Upload(b.mesh, true)) continue;  // every batch, near or far: its geometry goes next
    const StaticBatcher::Look& l = b.look;
    // The identity matrix means the batch's vertices are already in world space. White leaves
    // their vertex colours as they are, since the shader multiplies the two.
    list_.Add(b.mesh, 0, Matrix4x4::Identity(), 1, Surface{Color::White(), l.emission, l.gloss, l.metal, l.glow});
  }
  CollectRenderers(poses, stepFraction);
  wheels_.Collect(poses, stepFraction, list_);
  figures_.Collect(poses, stepFraction, view.frustum, shadowReach, list_);
  rings_.Collect(list_);
}

void WorldRenderer::CollectRenderers(const PoseInterpolator& poses, float stepFraction) {
  // Stands in for submeshes that have no material; built once, on the first call.
  static const Material kDefault("Default", Color(0.8f, 0.8f, 0.8f, 1));
  for (const MeshRenderer* r : MeshRenderer::Enabled()) {
    // Renderers merged into a batch were added with it in Collect and would be drawn twice here.
    if (!r->IsDrawn() || batcher_.Covers(*r)) continue;
    const std::shared_ptr<const Mesh>& mesh = r->GetMesh();
    const Pose pose = poses.PoseFor(*r, stepFraction);
    const Matrix4x4 model = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale);
    // The largest stretch on any axis, sign ignored: a scale of (1, -3, 2) gives 3. A sphere
    // scaled by this still encloses the mesh however unevenly it is stretched.
    const float scale = std::max({std::fabs(pose.scale.x), std::fabs(pose.scale.y), std::fabs(pose.scale.z)});
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      const Material* m = r->MaterialFor(s);
      if (!m) m = &kDefault;
      // The shader raises 2 to the power 2 + 9 * gloss for the highlight, so gloss 1 gives an
      // exponent of 2048, while an unclamped 2 would give over a million. The last value, glow, is
      // 0 for single renderers.
      const Surface surface{m->GetColor(), m->GetColor("_EmissionColor"), std::clamp(m->GetFloat("_Glossiness"), 0.0f, 1.0f),
                            std::clamp(m->GetFloat("_Metallic"), 0.0f, 1.0f), 0};
      list_.Add(mesh, s, model, scale, surface);
    }
  }
}

void WorldRenderer::SetFrame(const QualityLevelSettings& quality, const View& view, const RenderSettings& settings) {
  // The best levels soften the shadow's edge with nine taps; the others take one filtered tap.
  const int shadow = !shadowMap_.Drawn() ? 0 : quality.antiAliasingSamples >= 4 ? 2 : 1;
  // Both programs share the shadow kind, so matte and glossy surfaces are shadowed alike; only the
  // mirroring differs.
  glossy_ = &programs_.Lit(shadow, quality.skyReflections ? 2 : 1);
  matte_ = &programs_.Lit(shadow, 0);
  // The draw distance brings the far plane and the fog in together, so nothing pops.
  const float fogEnd = std::min(settings.fogEndDistance, view.drawDistance);
  // The fade takes up at least the last 30 % of the fog's range: with an end at 300 m, a start set
  // to 280 becomes 210, while one set to 100 stays.
  const float fogStart = std::min(settings.fogStartDistance, fogEnd * 0.7f);
  const int shadowSize = shadowMap_.Size();
  // Uniform values belong to a program, so both need the full set. Locations a program lacks are
  // -1, which GL ignores, so the matte one needs no special case. glossy_ comes last and stays
  // bound, which is what u_ is set to after the loop.
  for (const WorldPrograms::LitProgram* w : {matte_, glossy_}) {
    glUseProgram(w->program);
    glUniformMatrix4fv(w->viewProj, 1, GL_FALSE, view.viewProj.m.data());
    Uniform(w->eye, view.eye);
    Uniform(w->sunDir, sky_.sunDir);
    Uniform(w->sunColor, sky_.sunColor);
    Uniform(w->ambient, settings.ambientLight);
    Uniform(w->zenith, sky_.zenith);
    Uniform(w->horizon, sky_.horizon);
    Uniform(w->ground, sky_.ground);
    // Fog takes the horizon's colour so that distant surfaces fade into the sky behind them.
    Uniform(w->fogColor, sky_.horizon);
    glUniform2f(w->fogRange, fogStart, fogEnd);
    glUniform1i(w->fogOn, settings.fog ? 1 : 0);
    glUniformMatrix4fv(w->shadowLookup, 1, GL_FALSE, shadowMap_.Lookup().m.data());
    // Texture unit 1, where the shadow map is bound below.
    glUniform1i(w->shadowMap, 1);
    glUniform1f(w->shadowTexel, shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f);
  }
  u_ = glossy_;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_.Drawn() ? shadowMap_.Texture() : 0);
  glActiveTexture(GL_TEXTURE0);
}

void WorldRenderer::DrawOpaque(const View& view) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our faces wind clockwise seen from the front
  glDisable(GL_BLEND);
  // Nearest first: a software renderer shades a pixel only when it passes the depth test, so
  // what stands in front hides what is behind it before that is paid for.
  visible_.clear();
  for (const DrawItem& item : list_.Opaque()) {
    // Pieces marked castsOnly are in the list for the shadow map alone. visible_ points into the
    // list's own storage, so nothing may be added to the list until these are drawn.
    if (!item.castsOnly && view.frustum.SphereVisible(item.centre, item.radius)) visible_.push_back(&item);
  }
  if (!drawHidden_) {
    culler_.Begin(view.viewProj, view.eye, view.zNear, view.drawDistance);
    std::erase_if(visible_, [this](const DrawItem* item) {
      // Three indices make a triangle: a count of 36 is 12 triangles.
      return culler_.Hides(item->model, item->box, static_cast<int>(item->count / 3));
    });
    counts_.hiddenObjects = culler_.HiddenObjects();
    counts_.hiddenTriangles = culler_.HiddenTriangles();
  }
  std::sort(visible_.begin(), visible_.end(),
            [](const DrawItem* a, const DrawItem* b) { return a->distance < b->distance; });
  for (const DrawItem* item : visible_) DrawPiece(*item);
}

void WorldRenderer::DrawSky(const View& view) {
  const WorldPrograms::SkyProgram& p = programs_.Sky();
  glUseProgram(p.program);
  const Matrix4x4 inv = view.viewProj.Inverse();
  glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, inv.m.data());
  Uniform(p.eye, view.eye);
  Uniform(p.zenith, sky_.zenith);
  Uniform(p.horizon, sky_.horizon);
  Uniform(p.ground, sky_.ground);
  Uniform(p.sunDir, sky_.sunDir);
  Uniform(p.sunColor, sky_.sunColor);
  // On the far plane, drawn where the depth buffer still holds its cleared far value.
  glEnable(GL_DEPTH_TEST);
  // The sky triangle's depth is exactly the cleared value of 1, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  // The triangle's corners (-1, -1), (3, -1), (-1, 3) run counterclockwise. With clockwise faces
  // as the front, culling would remove it.
  glDisable(GL_CULL_FACE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  ++counts_.drawCalls;
}

void WorldRenderer::DrawTransparent(const View& view) {
  std::vector<DrawItem>& transparent = list_.Transparent();
  if (transparent.empty()) return;
  // Blending depends on order: each surface has to be laid over what is already behind it.
  std::sort(transparent.begin(), transparent.end(),
            [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // See-through pieces are still tested against the opaque depth, but don't write their own, so
  // they can't block one another.
  glDepthMask(GL_FALSE);
  for (const DrawItem& item : transparent) {
    if (view.frustum.SphereVisible(item.centre, item.radius)) DrawPiece(item);
  }
  // glClear obeys the depth mask, and Draw clears before DrawOpaque sets it, so the mask can't be
  // left off for the next frame.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void WorldRenderer::DrawPiece(const DrawItem& item) {
  // Surfaces this matte mirror at most 0.85 % of the sky, and that only at grazing angles: two
  // steps of 255 at most in the picture, a tenth of one where they face the eye.
  constexpr float kMatteGloss = 0.1f;
  // Both conditions must hold, because metal strengthens the mirroring even at low gloss: gloss
  // 0.1 with metal 0 is matte, with metal 0.2 glossy.
  const WorldPrograms::LitProgram* program =
      item.surface.gloss <= kMatteGloss && item.surface.metal <= 0.0f ? matte_ : glossy_;
  if (program != u_) {
    u_ = program;
    glUseProgram(u_->program);
  }
  glUniformMatrix4fv(u_->model, 1, GL_FALSE, item.model.m.data());
  // Normals go by the inverse transpose, so a stretched box keeps its faces lit right.
  const Matrix4x4 inv = item.model.Inverse();
  float normalMat[9];
  for (int c = 0; c < 3; ++c) {
    // GL reads the array column by column, so this slot is row r, column c of the normal matrix.
    // Reading inv(c, r) there does the transpose. A box stretched by 2 along x gets 0.5 in the
    // first slot.
    for (int r = 0; r < 3; ++r) normalMat[c * 3 + r] = inv(c, r);
  }
  glUniformMatrix3fv(u_->normalMat, 1, GL_FALSE, normalMat);
  glUniform4f(u_->color, item.surface.color.r, item.surface.color.g, item.surface.color.b, item.surface.color.a);
  Uniform(u_->emission, item.surface.emission);
  glUniform1f(u_->gloss, item.surface.gloss);
  glUniform1f(u_->metal, item.surface.metal);
  glUniform1f(u_->glow, item.surface.glow);
  glBindVertexArray(item.mesh->vao);
  // The last argument is a byte offset into the index buffer: a piece starting at index 36 begins
  // at byte 144.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.first) * sizeof(std::uint32_t)));
  ++counts_.drawCalls;
}
