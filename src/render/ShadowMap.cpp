#include "render/ShadowMap.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Debug.h"
#include "platform/rendering/GraphicsQuality.h"
#include "render/GlHeaders.h"
#include "render/GpuMeshCache.h"
#include "render/logic/ViewMatrix.h"

ShadowMap::~ShadowMap() { Destroy(); }

void ShadowMap::Destroy() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (texture_) glDeleteTextures(1, &texture_);
  fbo_ = texture_ = 0;
  size_ = 0;
}

void ShadowMap::Ensure(int size) {
  if (fbo_ && size_ == size) return;
  Destroy();
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Sixteen bits are steps of under a centimetre over the sun's 500 m of depth, far finer than the
  // bias, in half the memory of 24 bits (a software renderer keeps 24 in four bytes).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // Compared in the lookup and filtered: each tap is already four texels' worth of edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Debug::LogError("render: a shadow map of " + std::to_string(size) + " texels is not supported; no shadows");
    Destroy();
  } else {
    size_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

int ShadowMap::Draw(const QualityLevelSettings& quality, Vector3 eye, Vector3 forward, Vector3 sunDir,
                    const std::vector<DrawItem>& casters, const WorldPrograms::CasterProgram& program) {
  drawn_ = false;
  Ensure(quality.shadowMapSize);
  if (!fbo_) return 0;
  // A square round the ground ahead of the camera, seen from the sun.
  const float half = quality.shadowDistanceMetres * 0.5f;
  Vector3 ahead{forward.x, 0, forward.z};
  ahead = ahead.SqrMagnitude() > 1e-6f ? ahead.Normalized() : Vector3::Forward();
  const Vector3 centre = Vector3(eye.x, 0, eye.z) + ahead * (half * 0.7f);
  const Vector3 up = std::fabs(sunDir.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
  constexpr float kBack = 250.0f;  // metres behind the square toward the sun: tall casters fit
  Matrix4x4 view = ViewOf(centre - sunDir * kBack, Quaternion::LookRotation(sunDir, up));
  // Whole texels only: a moving camera does not make the shadow edges crawl.
  const float texel = 2.0f * half / static_cast<float>(size_);
  const Vector3 c = view.MultiplyPoint3x4(centre);
  view(0, 3) += std::round(c.x / texel) * texel - c.x;
  view(1, 3) += std::round(c.y / texel) * texel - c.y;
  const Matrix4x4 lightViewProj = Matrix4x4::Orthographic(-half, half, -half, half, 1.0f, kBack * 2.0f) * view;
  Matrix4x4 toTexture = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});  // -1..1 of the sun's view to 0..1
  toTexture(0, 3) = toTexture(1, 3) = toTexture(2, 3) = 0.5f;
  lookup_ = toTexture * lightViewProj;

  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
  glEnable(GL_DEPTH_TEST);  // without the test nothing is written to the depth buffer
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(program.program);
  glUniformMatrix4fv(program.lightViewProj, 1, GL_FALSE, lightViewProj.m.data());
  // Back faces cast: the lit faces never shadow themselves, and thin ground planes cast nothing.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  int drawCalls = 0;
  for (const DrawItem& item : casters) {
    const Vector3 p = view.MultiplyPoint3x4(item.centre);
    if (std::fabs(p.x) > half + item.radius || std::fabs(p.y) > half + item.radius) continue;
    glUniformMatrix4fv(program.model, 1, GL_FALSE, item.model.m.data());
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.first) * sizeof(std::uint32_t)));
    ++drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  drawn_ = true;
  return drawCalls;
}
