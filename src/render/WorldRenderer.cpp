#include "render/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "platform/Debug.h"
#include "platform/Transform.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Mesh.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/RenderSettings.h"
#include "render/GlHeaders.h"
#include "render/logic/PoseInterpolator.h"

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

// Lambert sun with a soft sky/ground ambient, a glossiness-driven highlight, emission and
// linear fog by distance.
const char* kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uGloss;
uniform float uMetal;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFogOn;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 albedo = uColor.rgb * vColor.rgb;
  vec3 toLight = -uSunDir;
  float lit = max(dot(n, toLight), 0.0);
  vec3 toEye = normalize(uEye - vWorld);
  vec3 halfway = normalize(toLight + toEye);
  float shininess = exp2(2.0 + 9.0 * uGloss);
  float highlight = pow(max(dot(n, halfway), 0.0), shininess) * uGloss * lit;
  vec3 specular = mix(vec3(0.06), albedo, uMetal);
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 color = albedo * (1.0 - 0.7 * uMetal) * (ambient + uSunColor * lit) + specular * uSunColor * highlight
             + uEmission;
  if (uFogOn != 0) {
    float d = length(uEye - vWorld);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, f);
  }
  fragColor = vec4(color, uColor.a * vColor.a);
}
)";

struct Vertex {
  float position[3];
  float normal[3];
  std::uint8_t color[4];
};

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("the world shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The six planes of the view volume (a x + b y + c z + d >= 0 inside), from a view-projection.
struct Frustum {
  float planes[6][4];
  explicit Frustum(const Matrix4x4& m) {
    for (int i = 0; i < 3; ++i) {
      for (int side = 0; side < 2; ++side) {
        float* p = planes[i * 2 + side];
        const float sign = side == 0 ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c) p[c] = m(3, c) + sign * m(i, c);
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0) {
          for (float& v : std::span<float>(p, 4)) v /= len;
        }
      }
    }
  }
  bool SphereVisible(Vector3 c, float r) const {
    for (const auto& p : planes) {
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    }
    return true;
  }
};

}  // namespace

bool WorldRenderer::Init(std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("the world shader does not link: ") + log;
    return false;
  }
  auto loc = [this](const char* name) { return glGetUniformLocation(program_, name); };
  uModel_ = loc("uModel");
  uViewProj_ = loc("uViewProj");
  uNormalMat_ = loc("uNormalMat");
  uColor_ = loc("uColor");
  uEmission_ = loc("uEmission");
  uGloss_ = loc("uGloss");
  uMetal_ = loc("uMetal");
  uSunDir_ = loc("uSunDir");
  uSunColor_ = loc("uSunColor");
  uAmbient_ = loc("uAmbient");
  uEye_ = loc("uEye");
  uFogColor_ = loc("uFogColor");
  uFogRange_ = loc("uFogRange");
  uFogOn_ = loc("uFogOn");
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  return true;
}

WorldRenderer::~WorldRenderer() {
  for (auto& [key, m] : meshes_) Release(m);
  DestroyTarget(sceneTarget_);
  DestroyTarget(resolveTarget_);
  if (program_) glDeleteProgram(program_);
}

void WorldRenderer::Release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ebo) glDeleteBuffers(1, &m.ebo);
  m = {};
}

const WorldRenderer::GpuMesh* WorldRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  g.lastUsed = frame_;
  if (!g.source.expired() && g.source.lock() == mesh) return g.valid ? &g : nullptr;
  Release(g);
  g.source = mesh;
  g.lastUsed = frame_;
  std::string error;
  if (!mesh->IsValid(error)) {
    Debug::LogError("render: " + error + "; it is not drawn");
    return nullptr;  // stays invalid, so the line is written once
  }
  std::vector<Vertex> vertices(mesh->vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vector3 p = mesh->vertices[i], n = mesh->normals[i];
    const Color c = mesh->colors.empty() ? Color::White() : mesh->colors[i];
    vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  g.valid = true;
  return &g;
}

void WorldRenderer::PruneMeshes() {
  // Meshes nobody holds any more, and meshes not drawn for a minute at 60 frames a second.
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.source.expired() || it->second.lastUsed + 3600 < frame_) {
      Release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
}

void WorldRenderer::DestroyTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

void WorldRenderer::EnsureTarget(Target& t, int width, int height, int samples) {
  if (t.fbo && t.width == width && t.height == height && t.samples == samples) return;
  DestroyTarget(t);
  t.width = width;
  t.height = height;
  t.samples = samples;
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glGenRenderbuffers(1, &t.color);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Debug::LogError("render: the off-screen picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " with " + std::to_string(samples) + " samples is not supported; drawing straight to the window");
    DestroyTarget(t);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WorldRenderer::SetMaterial(const Material& m) {
  const Color c = m.GetColor();
  const Color e = m.GetColor("_EmissionColor");
  glUniform4f(uColor_, c.r, c.g, c.b, c.a);
  glUniform3f(uEmission_, e.r, e.g, e.b);
  glUniform1f(uGloss_, std::clamp(m.GetFloat("_Glossiness"), 0.0f, 1.0f));
  glUniform1f(uMetal_, std::clamp(m.GetFloat("_Metallic"), 0.0f, 1.0f));
}

void WorldRenderer::DrawPart(const GpuMesh& mesh, const Matrix4x4& model, unsigned first, unsigned count) {
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, model.m.data());
  // Normals go by the inverse transpose, so a stretched box keeps its faces lit right.
  const Matrix4x4 inv = model.Inverse();
  float normalMat[9];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) normalMat[c * 3 + r] = inv(c, r);
  }
  glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, normalMat);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)));
  ++drawCalls_;
}

void WorldRenderer::Draw(int width, int height, const QualityLevelSettings& quality, const PoseInterpolator& poses,
                         float stepFraction) {
  ++frame_;
  drawCalls_ = 0;
  if (frame_ % 120 == 0) PruneMeshes();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  Camera* camera = Camera::Current();
  if (!camera) {
    glClearColor(0.05f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

  // The picture: at the render scale, multisampled when the level asks and the driver can.
  const int samples = std::min(quality.antiAliasingSamples, maxSamples_);
  const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
  const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  const bool offscreen = samples > 0 || sw != width || sh != height;
  if (offscreen) {
    EnsureTarget(sceneTarget_, sw, sh, samples);
    if (samples > 0 && (sw != width || sh != height)) EnsureTarget(resolveTarget_, sw, sh, 0);
  }
  const bool useTarget = offscreen && sceneTarget_.fbo != 0;
  glBindFramebuffer(GL_FRAMEBUFFER, useTarget ? sceneTarget_.fbo : 0);
  glViewport(0, 0, useTarget ? sw : width, useTarget ? sh : height);

  const Color sky = camera->backgroundColor;
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The draw distance brings the far plane and the fog in together, so nothing pops.
  const float drawDistance = std::min(camera->farClipPlane, quality.drawDistanceMetres);
  const float zNear = std::max(camera->nearClipPlane, 1e-3f);
  const Matrix4x4 projection = Matrix4x4::Perspective(std::clamp(camera->fieldOfView, 1.0f, 179.0f),
                                                      static_cast<float>(width) / static_cast<float>(height), zNear,
                                                      std::max(drawDistance, zNear * 2.0f));
  const Matrix4x4 viewProj = projection * camera->WorldToCameraMatrix();
  const Frustum frustum(viewProj);
  const Vector3 eye = camera->GetTransform().Position();

  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m.data());
  glUniform3f(uEye_, eye.x, eye.y, eye.z);
  const RenderSettings& settings = RenderSettings::Current();
  if (Light* sun = Light::Sun()) {
    const Vector3 d = sun->Direction().Normalized();
    const float k = std::max(sun->intensity, 0.0f);
    glUniform3f(uSunDir_, d.x, d.y, d.z);
    glUniform3f(uSunColor_, sun->color.r * k, sun->color.g * k, sun->color.b * k);
  } else {
    glUniform3f(uSunDir_, 0, -1, 0);
    glUniform3f(uSunColor_, 0, 0, 0);
  }
  glUniform3f(uAmbient_, settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b);
  const float fogEnd = std::min(settings.fogEndDistance, drawDistance);
  const float fogStart = std::min(settings.fogStartDistance, fogEnd * 0.7f);
  glUniform3f(uFogColor_, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
  glUniform2f(uFogRange_, fogStart, fogEnd);
  glUniform1i(uFogOn_, settings.fog ? 1 : 0);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // our faces wind clockwise seen from the front
  glDisable(GL_BLEND);

  transparent_.clear();
  for (const MeshRenderer* r : MeshRenderer::Enabled()) {
    if (!r->IsDrawn()) continue;
    const std::shared_ptr<const Mesh>& mesh = r->GetMesh();
    const Pose pose = poses.PoseFor(*r, stepFraction);
    const Matrix4x4 model = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale);
    const Vector3 centre = model.MultiplyPoint3x4(mesh->bounds.center);
    const float grow = std::max({std::fabs(pose.scale.x), std::fabs(pose.scale.y), std::fabs(pose.scale.z)});
    const float radius = mesh->bounds.extents.Magnitude() * grow;
    if (Vector3::Distance(centre, eye) - radius > drawDistance || !frustum.SphereVisible(centre, radius)) continue;
    const GpuMesh* gpu = Upload(mesh);
    if (!gpu) continue;
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      const SubMesh part = mesh->GetSubMesh(s);
      if (part.indexCount == 0) continue;
      static const Material kDefault("Default", Color(0.8f, 0.8f, 0.8f, 1));
      const Material* material = r->MaterialFor(s);
      if (!material) material = &kDefault;
      if (material->IsTransparent()) {
        transparent_.push_back({gpu, material, model, part.indexStart, part.indexCount, Vector3::Distance(centre, eye)});
        continue;
      }
      SetMaterial(*material);
      DrawPart(*gpu, model, part.indexStart, part.indexCount);
    }
  }

  if (!transparent_.empty()) {
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Transparent& t : transparent_) {
      SetMaterial(*t.material);
      DrawPart(*t.mesh, t.model, t.first, t.count);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);

  if (useTarget) {
    // Multisampled pictures resolve at their own size; a scaled one then stretches to the window.
    GLuint source = sceneTarget_.fbo;
    if (samples > 0 && (sw != width || sh != height) && resolveTarget_.fbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveTarget_.fbo);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      source = resolveTarget_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, width, height);
}
