/*
 * Chooses each frame between the window's own framebuffer and an off-screen one, and brings the
 * result to the window. Begin sizes and binds the target and records the frame's sizes; Finish
 * reads them, so the two must be called in that order round the world's drawing. Init must come
 * first, as the sample limit is zero until then.
 */
#include "render/RenderTargets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Debug.h"
#include "platform/rendering/GraphicsQuality.h"
#include "render/GlHeaders.h"

RenderTargets::~RenderTargets() {
  Destroy(scene_);
  Destroy(resolve_);
}

void RenderTargets::Init() { glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_); }

void RenderTargets::Destroy(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

void RenderTargets::Ensure(Target& t, int width, int height, int samples) {
  // An unchanged target is reused; a new size or sample count rebuilds it.
  if (t.fbo && t.width == width && t.height == height && t.samples == samples) return;
  Destroy(t);
  t.width = width;
  t.height = height;
  t.samples = samples;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  // Zero samples gives plain single-sampled storage, which is what the resolve target asks for.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Debug::LogError("render: the off-screen picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " with " + std::to_string(samples) + " samples is not supported; drawing straight to the window");
    // Leaves the framebuffer name zero, by which Begin knows to fall back to the window.
    Destroy(t);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderTargets::Begin(int width, int height, const QualityLevelSettings& quality) {
  width_ = width;
  height_ = height;
  samples_ = std::min(quality.antiAliasingSamples, maxSamples_);
  const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
  // A window of 1280 x 720 at scale 0.5 gives 640 x 360. At least one pixel a side remains, even
  // for a window of no size.
  sw_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  sh_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  const bool offscreen = samples_ > 0 || sw_ != width || sh_ != height;
  if (offscreen) {
    Ensure(scene_, sw_, sh_, samples_);
    // GL cannot stretch while it resolves samples, so a picture that is both multisampled and
    // scaled needs this step between.
    if (samples_ > 0 && (sw_ != width || sh_ != height)) Ensure(resolve_, sw_, sh_, 0);
  }
  offscreen_ = offscreen && scene_.fbo != 0;
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen_ ? scene_.fbo : 0);
  glViewport(0, 0, offscreen_ ? sw_ : width, offscreen_ ? sh_ : height);
}

void RenderTargets::Finish() {
  if (offscreen_) {
    // Multisampled pictures resolve at their own size; a scaled one then stretches to the window.
    GLuint source = scene_.fbo;
    if (samples_ > 0 && (sw_ != width_ || sh_ != height_) && resolve_.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
      glBlitFramebuffer(0, 0, sw_, sh_, 0, 0, sw_, sh_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      source = resolve_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixel for pixel, which also resolves a multisampled picture; different
    // sizes are smoothed as they stretch.
    glBlitFramebuffer(0, 0, sw_, sh_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      sw_ == width_ && sh_ == height_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Begin may have left the viewport at the smaller picture's size, and what is drawn next goes to
  // the window.
  glViewport(0, 0, width_, height_);
}
