/*
 * Draws one frame of the 3D world into the window with OpenGL. Draw is the entry point: it works
 * out the eye, the sun and the sky colours, then Collect turns batches, meshes, vehicle wheels,
 * figures and fill rings into draw items in opaque_ and transparent_. The order of the passes
 * matters: the shadow map is drawn from opaque_ first, then opaque surfaces nearest first, the sky
 * behind them, see-through surfaces farthest first, and last an off-screen picture is copied to
 * the window. Meshes reach the GPU through Upload, which caches them in meshes_, and PruneMeshes
 * clears that cache only before collecting, because items point into it. Init must succeed before
 * Draw, and all of it needs the GL context current.
 */
#include "render/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <span>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/animation/Animator.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/FigureRenderer.h"
#include "platform/rendering/FillRing.h"
#include "platform/rendering/Light.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/Mesh.h"
#include "platform/rendering/MeshBuilder.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/rendering/Occluder.h"
#include "platform/rendering/RenderSettings.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "render/GlHeaders.h"
#include "render/GlProgram.h"
#include "render/logic/PoseInterpolator.h"

namespace {

// Built with SUN_SHADOW 1 or 0 as the fragment shader is.
const char* kVertexShaderBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#if SUN_SHADOW
uniform mat4 uShadowLookup;  // world to the shadow map's texture space, 0 to 1 on each axis
out vec3 vLight;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
  vColor = aColor;
#if SUN_SHADOW
  vLight = (uShadowLookup * world).xyz;  // the sun's view is orthographic: no divide
#endif
  gl_Position = uViewProj * world;
}
)";

// The sky as a function of direction: the camera's background overhead, the fog colour at
// the horizon, darker below it, and the sun with a soft glow round it. The sky pass draws it
// and glossy surfaces mirror it.
#define CITYBUS_SKY_GLSL                                                                           \
  "uniform vec3 uZenith;\n"                                                                        \
  "uniform vec3 uHorizon;\n"                                                                       \
  "uniform vec3 uGround;\n"                                                                        \
  "uniform vec3 uSunDir;\n"                                                                        \
  "uniform vec3 uSunColor;\n"                                                                      \
  "vec3 Sky(vec3 d) {\n"                                                                           \
  "  float h = d.y;\n"                                                                             \
  "  vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, sqrt(clamp(h * 1.4, 0.0, 1.0)))\n"                 \
  "                    : mix(uHorizon, uGround, clamp(-h * 4.0, 0.0, 1.0));\n"                     \
  "  float s = max(dot(d, -uSunDir), 0.0);\n"                                                      \
  "  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;\n"                \
  "  float s64 = s32 * s32, s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;\n"            \
  "  float disc = s512 * s256 * s128 * s4, glow = s16 * s8;  /* s^900 and s^24 */\n"                \
  "  return c + uSunColor * (disc * 4.0 + glow * 0.18) * step(-0.02, h);\n"                          \
  "}\n"

// Lambert sun (shadowed where the map says so) with a sky/ground ambient, a glossiness-driven
// highlight, the sky mirrored by glossy and metal surfaces, emission, glow and linear fog.
// Built for each SUN_SHADOW (0: no shadow code at all, a software renderer pays for every
// instruction; else the map's taps a side, 1 or 3) and MIRROR (2 mirrors the whole sky with its
// sun, 1 only its gradient from the horizon up, for the fastest level, 0 nothing, for surfaces
// too matte to show it). A software renderer runs both sides of a branch, so each of these is
// a program of its own rather than an if.
const char* kFragmentShaderBody = CITYBUS_SKY_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uGloss;
uniform float uMetal;
uniform float uGlow;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFogOn;
out vec4 fragColor;

#if SUN_SHADOW
in vec3 vLight;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
float SunShadow(float facing) {
  vec3 p = vLight;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float ref = p.z - (0.0006 + 0.0025 * (1.0 - facing));
#if SUN_SHADOW == 1
  return texture(uShadowMap, vec3(p.xy, ref));
#else
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, ref));
  }
  return lit / 9.0;
#endif
}
#else
float SunShadow(float facing) { return 1.0; }
#endif

void main() {
  vec3 n = normalize(vNormal);
  vec3 albedo = uColor.rgb * vColor.rgb;
  vec3 toLight = -uSunDir;
  float facing = max(dot(n, toLight), 0.0);
  float sun = facing > 0.0 ? facing * SunShadow(facing) : 0.0;
  vec3 toEye = normalize(uEye - vWorld);
  vec3 halfway = normalize(toLight + toEye);
  float shininess = exp2(2.0 + 9.0 * uGloss);
  float highlight = pow(max(dot(n, halfway), 0.0), shininess) * uGloss * sun;
  vec3 tint = mix(vec3(1.0), albedo, uMetal);
  vec3 ambient = uAmbient * (0.75 + 0.25 * n.y);
  vec3 diffuse = albedo * (1.0 - 0.6 * uMetal) * (ambient + uSunColor * sun);
#if MIRROR
  float grazing = 1.0 - max(dot(n, toEye), 0.0);
  float grazing2 = grazing * grazing;
  float fresnel = 0.04 + 0.96 * grazing2 * grazing2 * grazing;
  float mirror = clamp(uGloss * uGloss * mix(fresnel, 1.0, uMetal * 0.8), 0.0, 1.0) * 0.85;
  vec3 r = reflect(-toEye, n);
#if MIRROR == 2
  vec3 sky = Sky(r);
#else
  vec3 sky = mix(uHorizon, uZenith, clamp(r.y * 1.4, 0.0, 1.0));
#endif
  vec3 color = mix(diffuse, sky * tint, mirror);
#else
  vec3 color = diffuse;
#endif
  color += tint * uSunColor * highlight + uEmission + albedo * uGlow;
  if (uFogOn != 0) {
    float d = length(uEye - vWorld);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, f);
  }
  fragColor = vec4(color, uColor.a * vColor.a);
}
)";

// Reads only attribute 0, so the vertex arrays made for the world programs serve the shadow pass
// unchanged.
const char* kDepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

// Writes no colour: the shadow framebuffer has only a depth attachment, and the rasteriser fills
// that by itself.
const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// One triangle over the whole screen on the far plane; each pixel left empty by the opaque
// surfaces looks up the sky along its own ray.
const char* kSkyVertexShader = R"(#version 330 core
out vec2 vNdc;
void main() {
  vNdc = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(vNdc, 1.0, 1.0);
}
)";

// The pixel's point on the far plane is taken back to world space, divided by w, and the eye
// subtracted; what remains is the ray through that pixel. The division is needed because the
// inverse of a perspective matrix leaves w different from 1.
const char* kSkyFragmentShader = "#version 330 core\n" CITYBUS_SKY_GLSL R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  fragColor = vec4(Sky(normalize(far.xyz / far.w - uEye)), 1.0);
}
)";

// A figure is drawn between half a metre and two and a half tall, whatever it asks.
float DrawnHeight(const FigureRenderer& f) { return std::clamp(f.heightMetres, 0.5f, 2.5f); }

// Clamps before scaling, so a colour brighter than 1 saturates instead of wrapping round in eight
// bits; 0.5 gives 127.5, which rounds up to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The six planes of the view volume (a x + b y + c z + d >= 0 inside), from a view-projection.
struct Frustum {
  // Two planes for each clip axis, in pairs: 0 and 1 bound x, 2 and 3 bound y, 4 and 5 bound z.
  // Each is the matrix's last row plus or minus the row of its axis, which is the clip rule -w <=
  // x <= w written out for a world point.
  float planes[6][4];
  explicit Frustum(const Matrix4x4& m) {
    for (int i = 0; i < 3; ++i) {
      for (int side = 0; side < 2; ++side) {
        float* p = planes[i * 2 + side];
        const float sign = side == 0 ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c) p[c] = m(3, c) + sign * m(i, c);
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // With a normal of length one, the plane equation gives a distance in metres, which
        // SphereVisible compares with a radius. A plane with no normal is left as it is rather
        // than divided by zero.
        if (len > 0) {
          for (float& v : std::span<float>(p, 4)) v /= len;
        }
      }
    }
  }
  // False only when the sphere lies wholly outside one plane. The test errs toward drawing: a
  // large sphere beyond a corner of the view can still pass, which costs a draw call but loses
  // nothing from the picture.
  bool SphereVisible(Vector3 c, float r) const {
    for (const auto& p : planes) {
      // A centre 3 m outside a plane gives -3: a radius of 2 is rejected, a radius of 4 still
      // reaches inside.
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    }
    return true;
  }
};

// The view matrix is the inverse of the eye's own placement, with z then negated: a point 5 m in
// front of the eye has z = 5 before the flip and -5 after it. The camera, the sun's view and thus
// both passes share this convention.
Matrix4x4 ViewOf(Vector3 eye, Quaternion rotation) {
  // The game's space is left-handed (z forward); OpenGL's eye looks down -z.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, rotation, Vector3::One()).Inverse();
}

// Both overloads write to the program in use at that moment, so glUseProgram must come first. The
// colour's alpha is not sent.
void Uniform(int location, Color c) { glUniform3f(location, c.r, c.g, c.b); }
void Uniform(int location, Vector3 v) { glUniform3f(location, v.x, v.y, v.z); }

// Leaves alpha alone and does not clamp, so a sun of intensity above 1 stays brighter than white.
Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The figure's body parts at unit height, each hanging from or standing on its joint; `coarse`
// ones, for figures a few dozen pixels tall, round their limbs and head with fewer faces.
std::shared_ptr<const Mesh> MakeFigurePart(FigurePart part, bool coarse) {
  using namespace FigurePose;
  // Sizes here are fractions of the body height. CollectFigure scales each part by the figure's
  // height, so one set of meshes serves tall and short figures alike.
  MeshBuilder b("Figure");
  const int rings = coarse ? 2 : 4, segments = coarse ? 4 : 8, headRings = coarse ? 3 : 6, headSegments = coarse ? 5 : 8;
  // Puts the joint at the origin and the limb below it, centred at half its length. The last
  // argument is what remains of the length after the two round ends: length 0.2 and radius 0.03
  // leave 0.14. A limb shorter than its two radii gets 0, not a negative stretch.
  auto limb = [&](float length, float radius) {
    b.AddSphere({0, -length * 0.5f, 0}, radius, rings, segments, Vector3::One(), std::max(0.0f, length - 2 * radius));
  };
  switch (part) {
    case FigurePart::Chest:
      // Narrower at the hips than at the shoulders.
      b.AddBox({0, kTorsoHeight * 0.22f, 0}, {kTorsoWidth * 0.8f, kTorsoHeight * 0.44f, kTorsoDepth * 0.95f});
      b.AddBox({0, kTorsoHeight * 0.7f, 0}, {kTorsoWidth, kTorsoHeight * 0.6f, kTorsoDepth});
      break;
    case FigurePart::Head:
      // The neck starts below the head's joint and ends inside the head, so no gap opens between
      // head and chest when the head tilts.
      b.AddCylinder({0, -0.05f, 0}, {0, 0.03f, 0}, 0.028f, segments);
      b.AddSphere({0, kHeadRadius, 0}, kHeadRadius, headRings, headSegments, {0.92f, 1.0f, 0.98f});
      // Sub-mesh 0 is skin and sub-mesh 1 is hair; CollectFigure gives each its own colour by that
      // number, so the order of these shapes must not change.
      b.BeginSubMesh();  // hair: a cap over the top and back, the face left bare
      b.AddSphere({0, kHeadRadius * 1.08f, -kHeadRadius * 0.12f}, kHeadRadius * 1.04f, headRings, headSegments,
                  {0.96f, 0.95f, 1.0f});
      break;
    case FigurePart::UpperArmLeft:
    case FigurePart::UpperArmRight:
      limb(kUpperArm, kArmRadius);
      break;
    case FigurePart::ForearmLeft:
    case FigurePart::ForearmRight:
      limb(kForearm, kForearmRadius);
      break;
    case FigurePart::ThighLeft:
    case FigurePart::ThighRight:
      limb(kThigh, kThighRadius);
      break;
    case FigurePart::ShinLeft:
    case FigurePart::ShinRight:
      limb(kShin, kShinRadius);
      break;
    case FigurePart::FootLeft:
    case FigurePart::FootRight:
      // The ankle is the origin and the sole lies one foot height below it. Shifted forward by
      // 0.28 of its length, the box runs from 0.22 of the length behind the ankle to 0.78 in
      // front.
      b.AddBox({0, -kFootHeight * 0.5f, kFootLength * 0.28f}, {kShinRadius * 2.2f, kFootHeight, kFootLength});
      break;
    case FigurePart::Count:
      break;
  }
  return b.Build();
}

}  // namespace

// Compiles one variant of the world shader and stores its uniform locations in
// world_[shadow][mirror]. `shadow` is an index into the tap table, not a number of taps. A variant
// whose code does not use a uniform gets location -1, which OpenGL ignores when set, so SetFrame
// can set the same uniforms on each variant without asking which one it has.
bool WorldRenderer::BuildWorldProgram(int shadow, int mirror, std::string& error) {
  constexpr const char* kShadowTaps[kShadowKinds] = {"0", "1", "3"};
  // The version line must come before any other code in a GLSL source, so the defines follow it
  // and the shared body comes last. Index 2, for example, yields SUN_SHADOW 3, the nine-tap
  // version.
  const std::string head = std::string("#version 330 core\n#define SUN_SHADOW ") + kShadowTaps[shadow] +
                           "\n#define MIRROR " + std::to_string(mirror) + "\n";
  const std::string vertex = head + kVertexShaderBody, fragment = head + kFragmentShaderBody;
  World& w = world_[shadow][mirror];
  auto loc = [](unsigned p, const char* name) { return glGetUniformLocation(p, name); };
  w.program = LinkGlProgram(vertex.c_str(), fragment.c_str(), "world", error);
  if (!w.program) return false;
  w.model = loc(w.program, "uModel");
  w.viewProj = loc(w.program, "uViewProj");
  w.normalMat = loc(w.program, "uNormalMat");
  w.color = loc(w.program, "uColor");
  w.emission = loc(w.program, "uEmission");
  w.gloss = loc(w.program, "uGloss");
  w.metal = loc(w.program, "uMetal");
  w.glow = loc(w.program, "uGlow");
  w.sunDir = loc(w.program, "uSunDir");
  w.sunColor = loc(w.program, "uSunColor");
  w.ambient = loc(w.program, "uAmbient");
  w.eye = loc(w.program, "uEye");
  w.fogColor = loc(w.program, "uFogColor");
  w.fogRange = loc(w.program, "uFogRange");
  w.fogOn = loc(w.program, "uFogOn");
  w.zenith = loc(w.program, "uZenith");
  w.horizon = loc(w.program, "uHorizon");
  w.ground = loc(w.program, "uGround");
  w.shadowLookup = loc(w.program, "uShadowLookup");
  w.shadowMap = loc(w.program, "uShadowMap");
  w.shadowTexel = loc(w.program, "uShadowTexel");
  return true;
}

// Links each pairing of shadow and mirror up front, so changing the quality level at run time only
// selects another program. Stops at the first failure and leaves its message in `error`.
bool WorldRenderer::BuildPrograms(std::string& error) {
  auto loc = [](unsigned p, const char* name) { return glGetUniformLocation(p, name); };
  for (int shadow = 0; shadow < kShadowKinds; ++shadow) {
    for (int mirror = 0; mirror < kMirrorKinds; ++mirror) {
      if (!BuildWorldProgram(shadow, mirror, error)) return false;
    }
  }
  depthProgram_ = LinkGlProgram(kDepthVertexShader, kDepthFragmentShader, "shadow", error);
  // The sky is linked only once the shadow program exists. A single test of skyProgram_ therefore
  // covers both, and `error` still holds the message of whichever failed first.
  skyProgram_ = depthProgram_ ? LinkGlProgram(kSkyVertexShader, kSkyFragmentShader, "sky", error) : 0;
  if (!skyProgram_) return false;
  ud_.model = loc(depthProgram_, "uModel");
  ud_.lightViewProj = loc(depthProgram_, "uLightViewProj");
  us_.invViewProj = loc(skyProgram_, "uInvViewProj");
  us_.eye = loc(skyProgram_, "uEye");
  us_.zenith = loc(skyProgram_, "uZenith");
  us_.horizon = loc(skyProgram_, "uHorizon");
  us_.ground = loc(skyProgram_, "uGround");
  us_.sunDir = loc(skyProgram_, "uSunDir");
  us_.sunColor = loc(skyProgram_, "uSunColor");
  return true;
}

// Needs a current GL context. On false, Draw must not be called; what was already created is
// released by the destructor.
bool WorldRenderer::Init(std::string& error) {
  if (!BuildPrograms(error)) return false;
  glGenVertexArrays(1, &skyVao_);  // core profile draws need a vertex array, even an empty one
  // Draw caps the level's antialiasing at this, since asking for more samples than the driver
  // supports makes the storage call fail.
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  for (int i = 0; i < kFigurePartCount; ++i) {
    // Both levels of detail are built once and shared by all figures: the fine parts for near or
    // see-through ones, the coarse parts for the far batches.
    figure_.parts[static_cast<size_t>(i)] = MakeFigurePart(static_cast<FigurePart>(i), false);
    figure_.coarse[static_cast<size_t>(i)] = MakeFigurePart(static_cast<FigurePart>(i), true);
  }
  // These two materials dress the wheels that CollectWheels makes for vehicles without wheels of
  // their own.
  tyre_ = std::make_shared<Material>("Tyre", Color(0.07f, 0.07f, 0.08f, 1));
  tyre_->SetFloat("_Glossiness", 0.15f);
  rim_ = std::make_shared<Material>("Rim", Color(0.7f, 0.71f, 0.74f, 1));
  rim_->SetFloat("_Glossiness", 0.7f);
  rim_->SetFloat("_Metallic", 0.8f);
  const char* drawHidden = std::getenv("CITYBUS_DRAW_HIDDEN");
  // Unset, empty and exactly "0" leave hiding on; any other value, even "false", turns DropHidden
  // off so that hidden objects are drawn too.
  drawHidden_ = drawHidden && *drawHidden && std::string(drawHidden) != "0";
  return true;
}

// The GL context must still be current here. Handles of zero are skipped, so this also works after
// an Init that stopped half way.
WorldRenderer::~WorldRenderer() {
  for (auto& [key, m] : meshes_) Release(m);
  DestroyTarget(sceneTarget_);
  DestroyTarget(resolveTarget_);
  DestroyShadowMap();
  for (FarFigures& c : farFigures_) Release(c.gpu);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  for (const auto& byShadow : world_) {
    for (const World& w : byShadow) {
      if (w.program) glDeleteProgram(w.program);
    }
  }
  for (unsigned p : {depthProgram_, skyProgram_}) {
    if (p) glDeleteProgram(p);
  }
}

// Describes GpuVertex to the vertex array that is bound now, reading from the GL_ARRAY_BUFFER that
// is bound now; both must be bound before the call. Locations 0, 1 and 2 match the layout lines in
// the shaders.
void WorldRenderer::SetVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(2);
  // Four bytes hold the colour, and GL_TRUE maps 0 to 255 onto 0 to 1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<void*>(offsetof(GpuVertex, color)));
}

// Resets the whole entry, not only the handles, so a second call does nothing and the entry counts
// as not uploaded. Callers that keep using it must set its source and its frame again.
void WorldRenderer::Release(GpuMesh& m) {
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.ebo) glDeleteBuffers(1, &m.ebo);
  m = {};
}

// Returns the GPU copy of a mesh, making it on first use, or null when the mesh is malformed. The
// cache is keyed by address, and the weak pointer tells whether the mesh at that address is still
// the one uploaded. `keep` exempts the copy from pruning by age. Draw items hold the returned
// pointer until the end of the frame, so entries must not move or vanish in between.
const WorldRenderer::GpuMesh* WorldRenderer::Upload(const std::shared_ptr<const Mesh>& mesh, bool keep) {
  GpuMesh& g = meshes_[mesh.get()];
  g.lastUsed = frame_;
  g.kept = g.kept || keep;
  // A known mesh ends here, whether good or bad: a malformed one gives null without being checked
  // or logged again.
  if (!g.source.expired() && g.source.lock() == mesh) return g.valid ? &g : nullptr;
  // Reached for a new mesh, or for one that now sits at the address of a destroyed mesh. In the
  // second case the old buffers go first, and since that wipes the entry, the fields set above are
  // set once more.
  Release(g);
  g.source = mesh;
  g.lastUsed = frame_;
  g.kept = keep;
  std::string error;
  if (!mesh->IsValid(error)) {
    Debug::LogError("render: " + error + "; it is not drawn");
    return nullptr;  // stays invalid, so the line is written once
  }
  std::vector<GpuVertex> vertices(mesh->vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vector3 p = mesh->vertices[i], n = mesh->normals[i];
    // A mesh without colours gets white, which leaves the material's colour unchanged when the
    // shader multiplies the two.
    const Color c = mesh->colors.empty() ? Color::White() : mesh->colors[i];
    vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &g.ebo);
  // The vertex array remembers the index buffer bound while it is active, which is why the draws
  // later bind only the vertex array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  SetVertexLayout();
  // Unbound so that an index buffer bound by later code is not recorded into this mesh's vertex
  // array.
  glBindVertexArray(0);
  g.valid = true;
  return &g;
}

void WorldRenderer::PruneMeshes() {
  // Meshes nobody holds any more, and meshes not drawn for ten seconds at 60 frames a second
  // (the scenery drawn one by one until it was merged, a street left far behind).
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    // Draw calls this every 120 frames, so the age limit is met at the next multiple: a mesh last
    // used in frame 1000 is over age from 1601 and goes in frame 1680. Kept meshes are the merged
    // batches, whose geometry in memory is dropped after the upload, so they could not simply be
    // uploaded again.
    if (it->second.source.expired() || (!it->second.kept && it->second.lastUsed + 600 < frame_)) {
      Release(it->second);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  // Both maps are keyed by the address of an object that may have been destroyed; an expired token
  // marks such an entry.
  std::erase_if(down_, [](const auto& e) { return e.second.token.expired(); });
  std::erase_if(wheelSets_, [](const auto& e) { return e.second.token.expired(); });
}

// Clearing the stored size along with the handles makes the next EnsureTarget build the target
// afresh.
void WorldRenderer::DestroyTarget(Target& t) {
  if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
  if (t.color) glDeleteRenderbuffers(1, &t.color);
  if (t.depth) glDeleteRenderbuffers(1, &t.depth);
  t = {};
}

// Makes `t` an off-screen framebuffer of this size and sample count, or keeps it when it already
// matches, so a steady window size costs nothing per frame. On failure `t.fbo` is 0, which Draw
// reads as "use the window". When it builds or fails to build, it leaves the window's framebuffer
// bound, so the caller binds its target afterwards.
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
  // Zero samples gives ordinary single-sample storage, so the resolve target comes from this same
  // function. Colour and depth take the same count, as a framebuffer with mixed counts is
  // incomplete.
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

// The size goes to zero with the texture; SetFrame reads it to decide whether a texel size exists.
void WorldRenderer::DestroyShadowMap() {
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  shadowFbo_ = shadowTexture_ = 0;
  shadowSize_ = 0;
}

// Makes the square depth texture the sun's view is drawn into, rebuilding it only when the size
// changes. On failure shadowFbo_ is 0, DrawShadowMap returns early and the frame uses the programs
// without shadow code.
void WorldRenderer::EnsureShadowMap(int size) {
  if (shadowFbo_ && shadowSize_ == size) return;
  DestroyShadowMap();
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  // Sixteen bits are steps of under a centimetre over the sun's 500 m of depth, far finer than the
  // bias, in half the memory of 24 bits (a software renderer keeps 24 in four bytes).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // Compared in the lookup and filtered: each tap is already four texels' worth of edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Taps close to the border must not wrap round and fetch depths from the opposite side of the
  // map.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The shader's sampler2DShadow needs comparison switched on. With GL_LEQUAL a lookup gives 1,
  // lit, where the surface is no farther from the sun than the stored depth, and filtering blends
  // the results of neighbouring texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // There is no colour attachment, so colour drawing and reading are turned off for this
  // framebuffer; otherwise some drivers call it incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Debug::LogError("render: a shadow map of " + std::to_string(size) + " texels is not supported; no shadows");
    DestroyShadowMap();
  } else {
    // Recorded only on success, so the size is non-zero exactly when a usable map exists.
    shadowSize_ = size;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Turns one sub-mesh into a draw item, unless it is too far away, malformed or empty. `scale` is
// the largest stretch in `model` and only sizes the bounding sphere; the matrix itself does the
// scaling. View culling is left to Draw, because an object outside the view can still cast a
// shadow into it.
void WorldRenderer::Add(const std::shared_ptr<const Mesh>& mesh, int subMesh, const Matrix4x4& model, float scale,
                        const Surface& surface, Vector3 eye, float drawDistance) {
  const Vector3 centre = model.MultiplyPoint3x4(mesh->bounds.center);
  // The half-diagonal of the box, so the sphere holds it at any rotation: extents of 1, 1, 1 at
  // scale 2 give about 3.46.
  const float radius = mesh->bounds.extents.Magnitude() * scale;
  const float distance = Vector3::Distance(centre, eye);
  // Measured to the near side of the sphere: at a draw distance of 500, a centre at 510 with
  // radius 20 is kept. Testing before Upload means a mesh that stays out of range takes no GPU
  // memory.
  if (distance - radius > drawDistance) return;
  const GpuMesh* gpu = Upload(mesh);
  if (!gpu) return;
  const SubMesh part = mesh->GetSubMesh(subMesh);
  if (part.indexCount == 0) return;
  // A copy, since the sub-mesh may raise the glow above the material's. The colour's alpha then
  // picks the list: below 0.999 the item is blended and casts no shadow, because DrawShadowMap
  // walks only opaque_.
  Surface s = surface;
  s.glow = std::max(s.glow, part.glow);
  (s.color.a < 0.999f ? transparent_ : opaque_)
      .push_back({gpu, part.indexStart, part.indexCount, model, s, centre, radius, distance, false, mesh->bounds});
}

// Tells whether the vehicle's model already has wheel meshes, which Collect draws like any other
// mesh; adding wheels to those would draw them twice. The search through the children runs once
// per vehicle and its answer is kept, so wheels added later are not noticed.
bool WorldRenderer::HasOwnWheels(const VehicleController& v) {
  WheelSet& w = wheelSets_[&v];
  const std::shared_ptr<void> token = v.LifeToken().lock();
  // The token differs when the entry is new or when another vehicle now lives at the same address;
  // in both cases the old answer is worthless.
  if (w.token.lock() != token) {
    w.token = token;
    w.ownWheels = false;
    for (const MeshRenderer* r : v.GetGameObject().GetComponentsInChildren<MeshRenderer>(true)) {
      if (r->GetMesh() && r->GetMesh()->name == "Wheel") w.ownWheels = true;
    }
  }
  return w.ownWheels;
}

// Adds a tyre and a rim for each wheel. WheelPose belongs to the vehicle's actual pose, while the
// body is drawn at an interpolated one, so Carry moves each wheel from the first to the second;
// without it the wheels would shake against the body.
void WorldRenderer::CollectWheels(const VehicleController& v, const Pose& actual, const Pose& drawn, Vector3 eye,
                                  float drawDistance) {
  const int n = v.WheelCount();
  if (n <= 0) return;
  const float radius = std::clamp(v.WheelRadius(), 0.1f, 3.0f);
  std::shared_ptr<const Mesh>& mesh = wheelMeshes_[radius];
  // One mesh per distinct radius, shared by the vehicles that have it. The width follows the
  // radius: 0.5 m gives a wheel 0.35 m wide.
  if (!mesh) mesh = MeshFactory::Wheel(radius, radius * 0.7f, 18);
  auto surface = [](const Material& m) {
    return Surface{m.GetColor(), m.GetColor("_EmissionColor"), m.GetFloat("_Glossiness"), m.GetFloat("_Metallic"), 0};
  };
  const Surface tyre = surface(*tyre_), rim = surface(*rim_);
  for (int i = 0; i < n; ++i) {
    Vector3 p;
    Quaternion q;
    v.WheelPose(i, &p, &q);
    const Matrix4x4 model = Matrix4x4::TRS(Pose::Carry(actual, drawn, p), Pose::Carry(actual, drawn, q), Vector3::One());
    Add(mesh, 0, model, 1, tyre, eye, drawDistance);
    // Sub-mesh 0 takes the tyre's look and sub-mesh 1 the rim's. The mesh is already at its true
    // size, hence the scale of 1.
    Add(mesh, 1, model, 1, rim, eye, drawDistance);
  }
}

// Poses one figure and emits its parts. Near or see-through figures become separate items through
// Add; far opaque ones are appended to a shared batch, which saves a draw call per body part.
// `inView` and `shadowReach` matter only for the far ones, since near parts are culled one by one
// in Draw.
void WorldRenderer::CollectFigure(const FigureRenderer& f, const Pose& drawn, Vector3 eye, float drawDistance,
                                  bool inView, float shadowReach) {
  const float height = DrawnHeight(f);
  const float distance = Vector3::Distance(drawn.position, eye);
  if (distance - height > drawDistance) return;
  // A see-through figure keeps its own draws, which blend after the opaque world.
  const bool opaque = std::min({f.skin.a, f.hair.a, f.shirt.a, f.trousers.a, f.shoes.a}) >= 0.999f;
  const bool far = opaque && distance > kNearFigureMetres;
  // Decided before any posing work is done. With shadows off the reach is 0, so each far figure
  // outside the view ends here.
  if (far && !inView && distance > shadowReach) return;  // neither seen nor casting a shadow seen
  FigureAngles angles;
  const Animator* animator = f.GetComponent<Animator>();
  if (animator && !animator->IsActiveAndEnabled()) {
    // The animator stopped: the person was run over and drops like a ragdoll.
    auto [it, added] = down_.try_emplace(&f);
    // The start of the fall is stored when the figure first goes down, and stored again if the
    // entry belonged to a destroyed figure at the same address. The token is what tells the two
    // apart.
    if (added || it->second.token.expired()) it->second = {f.LifeToken(), Time::GameTime()};
    // The seed comes from the figure's own colours, so it is the same each frame and the fall
    // stays continuous, while people dressed differently fall differently. Shirt green 0.5, skin
    // red 0.8 and trousers blue 0.2 give 498.5 + 104.8 + 3.4, cut to 606.
    const std::uint32_t seed = static_cast<std::uint32_t>(f.shirt.g * 997.0f + f.skin.r * 131.0f + f.trousers.b * 17.0f);
    angles = FigurePose::Ragdoll(static_cast<float>(Time::GameTime() - it->second.since), seed);
  } else {
    // Back on its feet: forgetting the old fall lets the next one start from time zero.
    down_.erase(&f);
    if (animator) {
      const CharacterPose pose = animator->Pose();
      angles = FigurePose::ForState(pose.stateName, pose.phase);
      // A negative nextState means no transition is under way, and the current state's angles
      // stand alone.
      if (pose.nextState >= 0) {
        angles = FigurePose::Blend(angles, FigurePose::ForState(pose.nextStateName, pose.nextPhase), pose.blend);
      }
    } else {
      // Without an animator the figure idles on a two-second loop of game time: at 7 s the phase
      // is 3.5 less its whole part, 0.5.
      angles = FigurePose::ForState("Idle", static_cast<float>(std::fmod(Time::GameTime() / 2.0, 1.0)));
    }
  }
  std::array<FigureSegment, kFigurePartCount> segments;
  // Segments already receives the height, so its positions are in metres and are only rotated and
  // moved below; just the unit-height meshes still need `scale`.
  FigurePose::Segments(angles, height, segments);
  auto look = [](Color c, float gloss) { return Surface{c, Color::Black(), gloss, 0, 0}; };
  const Surface skin = look(f.skin, 0.25f), hair = look(f.hair, 0.35f), shirt = look(f.shirt, 0.15f),
                trousers = look(f.trousers, 0.1f), shoes = look(f.shoes, 0.45f);
  const Vector3 scale{height, height, height};
  // A figure this far is a few dozen pixels tall: its coarse parts join the far figures' one draw.
  FarFigures* batch = far ? &farFigures_[inView ? 0 : 1] : nullptr;
  for (int i = 0; i < kFigurePartCount; ++i) {
    const auto part = static_cast<FigurePart>(i);
    const FigureSegment& s = segments[static_cast<size_t>(i)];
    const Matrix4x4 model = Matrix4x4::TRS(drawn.position + drawn.rotation * s.position, drawn.rotation * s.rotation, scale);
    const std::shared_ptr<const Mesh>& mesh = (far ? figure_.coarse : figure_.parts)[static_cast<size_t>(i)];
    auto draw = [&](int subMesh, const Surface& surface) {
      if (batch) {
        // Only the colour goes into the batch. The gloss chosen above is lost here, and
        // FlushFarFigures gives the whole batch a single one.
        batch->Append(*mesh, subMesh, model, surface.color);
      } else {
        // The height is passed as the scale, so the bounding sphere of the unit-height part grows
        // with the figure.
        Add(mesh, subMesh, model, height, surface, eye, drawDistance);
      }
    };
    switch (part) {
      case FigurePart::Head:
        draw(0, skin);
        draw(1, hair);
        break;
      case FigurePart::Chest:
      case FigurePart::UpperArmLeft:
      case FigurePart::UpperArmRight:
        draw(0, shirt);
        break;
      case FigurePart::ForearmLeft:
      case FigurePart::ForearmRight:
        draw(0, skin);
        break;
      case FigurePart::FootLeft:
      case FigurePart::FootRight:
        draw(0, shoes);
        break;
      // What remains is the thighs and shins.
      default:
        draw(0, trousers);
        break;
    }
  }
}

// Copies one sub-mesh into the batch with position, normal and colour already worked out, so that
// the whole batch can be drawn with an identity matrix and a white surface. It reads the mesh's
// arrays in memory, so these must still be there.
void WorldRenderer::FarFigures::Append(const Mesh& mesh, int subMesh, const Matrix4x4& model, Color color) {
  const SubMesh part = mesh.GetSubMesh(subMesh);
  if (part.indexCount == 0) return;
  const std::span<const std::uint32_t> used(mesh.indices.data() + part.indexStart, part.indexCount);
  // Only the range of vertices this part uses is copied, which keeps the skin out when the hair is
  // appended. The early return above guarantees there is at least one index to look at.
  const auto [lowest, highest] = std::minmax_element(used.begin(), used.end());
  // Normals by the inverse transpose, as the shader does for a whole mesh.
  const Matrix4x4 inv = model.Inverse();
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (std::uint32_t i = *lowest; i <= *highest; ++i) {
    const Color v = mesh.colors.empty() ? Color::White() : mesh.colors[i];  // as the shader multiplies them
    const std::uint8_t c[4] = {Byte(color.r * v.r), Byte(color.g * v.g), Byte(color.b * v.b), Byte(color.a * v.a)};
    const Vector3 p = model.MultiplyPoint3x4(mesh.vertices[i]);
    const Vector3 m = mesh.normals[i];
    // Rows and columns of the inverse are swapped here to get the transpose. The result is not of
    // unit length; the fragment shader normalises it.
    const Vector3 n{inv(0, 0) * m.x + inv(1, 0) * m.y + inv(2, 0) * m.z, inv(0, 1) * m.x + inv(1, 1) * m.y + inv(2, 1) * m.z,
                    inv(0, 2) * m.x + inv(1, 2) * m.y + inv(2, 2) * m.z};
    vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c[0], c[1], c[2], c[3]}});
    // The first vertex since the last flush starts the bounding box anew. Nothing else resets low
    // and high, so this relies on the flush emptying the vertices.
    if (vertices.size() == 1) low = high = p;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  // Shifts the indices to where the copy landed: if a part uses vertices 40 to 63 and the batch
  // held 100 already, index 45 becomes 105.
  for (const std::uint32_t k : used) indices.push_back(base + k - *lowest);
}

// Uploads the figures gathered this frame and adds them to opaque_ as a single item, then empties
// the batch for the next frame. It must run after the last figure is collected and before any pass
// reads opaque_. `castsOnly` marks the batch of figures outside the view, which only the shadow
// pass draws.
void WorldRenderer::FlushFarFigures(FarFigures& batch, bool castsOnly, Vector3 eye) {
  if (batch.indices.empty()) return;
  GpuMesh& g = batch.gpu;
  // The vertex array and its buffers are made once and kept; only their contents change from frame
  // to frame.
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
  // Binding the vertex array brings back its index buffer but not GL_ARRAY_BUFFER, so this one has
  // to be bound by hand before the upload.
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.vertices.size() * sizeof(GpuVertex)), batch.vertices.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.indices.size() * sizeof(std::uint32_t)),
               batch.indices.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
  // The sphere round the box of all figures in the batch: its middle, and half its diagonal as
  // radius. The batch is culled and sorted as a whole by these.
  const Vector3 centre = (batch.low + batch.high) * 0.5f;
  const float radius = Vector3::Distance(batch.low, batch.high) * 0.5f;
  // One look for all: the parts' own glosses differ by less than a pixel shows at this size.
  constexpr float kFarFigureGloss = 0.15f;
  opaque_.push_back({&g, 0, static_cast<unsigned>(batch.indices.size()), Matrix4x4::Identity(),
                     Surface{Color::White(), Color::Black(), kFarFigureGloss, 0, 0}, centre, radius,
                     Vector3::Distance(centre, eye), castsOnly, Bounds{centre, (batch.high - batch.low) * 0.5f}});
  batch.vertices.clear();
  batch.indices.clear();
}

// Shows a progress ring as one or two arcs: the filled share, bright, and the remainder, faint. At
// 0 only the faint ring is drawn, and at 1 only the bright one.
void WorldRenderer::CollectFillRing(const FillRing& ring, Vector3 eye, float drawDistance) {
  constexpr int kSegments = 48;
  const float inner = std::max(ring.innerRadiusMetres, 0.0f);
  // At least a centimetre of width, so equal or swapped radii still make a proper mesh.
  const float outer = std::max(ring.outerRadiusMetres, inner + 0.01f);
  // The fill moves in steps of 1/48: 0.3 gives 14.4, rounded to 14 segments, which leaves 34 for
  // the faint arc.
  const int filled = static_cast<int>(std::lround(Mathf::Clamp01(ring.fill) * kSegments));
  auto arc = [&](int segments) -> const std::shared_ptr<const Mesh>& {
    // The length counts in whole segments, so a ring of given radii needs at most 48 cached meshes
    // however smoothly it fills. The bright and faint arcs share them.
    std::shared_ptr<const Mesh>& m = ringMeshes_[{inner, outer, segments}];
    if (!m) m = MeshFactory::RingArc(inner, outer, static_cast<float>(segments) / kSegments, kSegments);
    return m;
  };
  const Transform& t = ring.GetTransform();
  // A hair above the ground and the zone's own marker, so neither flickers through the other.
  const Vector3 at = t.Position() + Vector3(0, 0.03f, 0);
  const Color c = ring.color;
  if (filled > 0) {
    Add(arc(filled), 0, Matrix4x4::TRS(at, t.Rotation(), Vector3::One()), 1, Surface{c, Color::Black(), 0, 0, 0.7f}, eye,
        drawDistance);
  }
  if (filled < kSegments) {
    // The empty rest of the track, faint, beginning where the filled part ends.
    const Quaternion rest = t.Rotation() * Quaternion::AngleAxis(360.0f * static_cast<float>(filled) / kSegments, Vector3::Up());
    Add(arc(kSegments - filled), 0, Matrix4x4::TRS(at, rest, Vector3::One()), 1,
        Surface{{c.r, c.g, c.b, c.a * 0.25f}, Color::Black(), 0, 0, 0.2f}, eye, drawDistance);
  }
}

// Rebuilds opaque_ and transparent_ from scratch for this frame. Moving things are placed at their
// interpolated poses. Except for figures, nothing is tested against the view here, as the shadow
// pass needs the casters outside it as well.
void WorldRenderer::Collect(const PoseInterpolator& poses, float stepFraction, Vector3 eye, float drawDistance,
                            const Matrix4x4& viewProj, float shadowReach) {
  const Frustum frustum(viewProj);
  opaque_.clear();
  transparent_.clear();
  // Stands in for a sub-mesh that has no material; built on the first call and reused.
  static const Material kDefault("Default", Color(0.8f, 0.8f, 0.8f, 1));
  for (const StaticBatcher::Batch& b : batcher_.Batches()) {
    if (!Upload(b.mesh, true)) continue;  // every batch, near or far: its geometry goes next
    const StaticBatcher::Look& l = b.look;
    Add(b.mesh, 0, Matrix4x4::Identity(), 1, Surface{Color::White(), l.emission, l.gloss, l.metal, l.glow}, eye,
        drawDistance);
  }
  for (const MeshRenderer* r : MeshRenderer::Enabled()) {
    // Renderers merged into a batch were added in the loop above, and adding them again would draw
    // them twice.
    if (!r->IsDrawn() || batcher_.Covers(*r)) continue;
    const std::shared_ptr<const Mesh>& mesh = r->GetMesh();
    const Pose pose = poses.PoseFor(*r, stepFraction);
    const Matrix4x4 model = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale);
    // The largest stretch of the three axes keeps the bounding sphere big enough; the absolute
    // value is for mirrored objects with a negative scale.
    const float scale = std::max({std::fabs(pose.scale.x), std::fabs(pose.scale.y), std::fabs(pose.scale.z)});
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      const Material* m = r->MaterialFor(s);
      if (!m) m = &kDefault;
      const Surface surface{m->GetColor(), m->GetColor("_EmissionColor"), std::clamp(m->GetFloat("_Glossiness"), 0.0f, 1.0f),
                            std::clamp(m->GetFloat("_Metallic"), 0.0f, 1.0f), 0};
      Add(mesh, s, model, scale, surface, eye, drawDistance);
    }
  }
  for (const Handle<VehicleController>& h : poses.Vehicles()) {
    const VehicleController* v = h.Get();
    // A handle may outlive its vehicle and then gives null.
    if (!v || !v->IsActiveAndEnabled() || HasOwnWheels(*v)) continue;
    const GameObject& o = v->GetGameObject();
    CollectWheels(*v, Pose::Of(o.GetTransform()), poses.PoseFor(o, stepFraction), eye, drawDistance);
  }
  for (const FigureRenderer* f : FigureRenderer::Enabled()) {
    const Pose drawn = poses.PoseFor(f->GetGameObject(), stepFraction);
    // The sphere has the figure's full height as radius round its position, so it holds the body
    // whichever way it lies, standing or fallen.
    CollectFigure(*f, drawn, eye, drawDistance, frustum.SphereVisible(drawn.position, DrawnHeight(*f)), shadowReach);
  }
  // Index 0 holds the far figures in view and index 1 those that only cast shadows, as
  // CollectFigure sorted them.
  FlushFarFigures(farFigures_[0], false, eye);
  FlushFarFigures(farFigures_[1], true, eye);
  for (const FillRing* ring : FillRing::Enabled()) CollectFillRing(*ring, eye, drawDistance);
}

// Sets what stays the same for the whole frame on one program. Uniforms belong to the program, so
// Draw calls this for both programs it will use, and DrawItem can then switch between them freely.
void WorldRenderer::SetFrame(const World& w, const Matrix4x4& viewProj, Vector3 eye, const RenderSettings& settings,
                             float drawDistance) {
  glUseProgram(w.program);
  glUniformMatrix4fv(w.viewProj, 1, GL_FALSE, viewProj.m.data());
  Uniform(w.eye, eye);
  Uniform(w.sunDir, sunDir_);
  Uniform(w.sunColor, sunColor_);
  Uniform(w.ambient, settings.ambientLight);
  Uniform(w.zenith, zenith_);
  Uniform(w.horizon, horizon_);
  Uniform(w.ground, ground_);
  // The draw distance brings the far plane and the fog in together, so nothing pops.
  const float fogEnd = std::min(settings.fogEndDistance, drawDistance);
  // Fog begins at 70 % of its end at the latest, so it keeps a soft ramp when the draw distance
  // pulls the end in. Fog from 250 to 500 with a draw distance of 300 becomes 210 to 300.
  const float fogStart = std::min(settings.fogStartDistance, fogEnd * 0.7f);
  // Fog takes the horizon's colour, so distant surfaces fade into the sky behind them without a
  // visible edge.
  Uniform(w.fogColor, horizon_);
  glUniform2f(w.fogRange, fogStart, fogEnd);
  glUniform1i(w.fogOn, settings.fog ? 1 : 0);
  glUniformMatrix4fv(w.shadowLookup, 1, GL_FALSE, shadowLookup_.m.data());
  // Texture unit 1, where Draw binds the shadow map.
  glUniform1i(w.shadowMap, 1);
  // One texel in texture coordinates, the step between the nine taps; 0 when no map exists, to
  // avoid dividing by zero.
  glUniform1f(w.shadowTexel, shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
}

// Writes to the program in u_, which must also be the one in use.
void WorldRenderer::SetSurface(const Surface& s) {
  glUniform4f(u_->color, s.color.r, s.color.g, s.color.b, s.color.a);
  Uniform(u_->emission, s.emission);
  glUniform1f(u_->gloss, s.gloss);
  glUniform1f(u_->metal, s.metal);
  glUniform1f(u_->glow, s.glow);
}

// Draws one item with whichever of the frame's two programs suits its surface. It trusts u_ to
// name the program in use, so code that calls glUseProgram in between has to put u_'s program
// back, as Draw does after the sky.
void WorldRenderer::DrawItem(const Item& item) {
  // Surfaces this matte mirror at most 0.85 % of the sky, and that only at grazing angles: two
  // steps of 255 at most in the picture, a tenth of one where they face the eye.
  constexpr float kMatteGloss = 0.1f;
  const World* program = item.surface.gloss <= kMatteGloss && item.surface.metal <= 0.0f ? matte_ : glossy_;
  if (program != u_) {
    u_ = program;
    glUseProgram(u_->program);
  }
  glUniformMatrix4fv(u_->model, 1, GL_FALSE, item.model.m.data());
  // Normals go by the inverse transpose, so a stretched box keeps its faces lit right.
  const Matrix4x4 inv = item.model.Inverse();
  // Filled column by column from the rows of the inverse, which makes it the transpose. A box
  // stretched by 2 along x has 0.5 there, so a slanted normal (1, 1, 0) becomes (0.5, 1, 0) and
  // leans away from the stretched axis.
  float normalMat[9];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) normalMat[c * 3 + r] = inv(c, r);
  }
  glUniformMatrix3fv(u_->normalMat, 1, GL_FALSE, normalMat);
  SetSurface(item.surface);
  glBindVertexArray(item.mesh->vao);
  // The last argument is an offset in bytes, not a count: an item that starts at index 36 begins
  // at byte 144.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.first) * sizeof(std::uint32_t)));
  ++drawCalls_;
}

// Removes from visible_ the items that stand wholly behind buildings. The nearest occluder boxes
// go into a small depth picture on the CPU, and each item's box is then tested against it. It runs
// after visible_ is filled and before it is sorted. See-through items are not tested.
void WorldRenderer::DropHidden(const Matrix4x4& viewProj, Vector3 eye, float zNear, float drawDistance) {
  // A picture this small costs a fraction of a millisecond to draw and to test against.
  constexpr int kWidth = 160, kHeight = 90;
  // The nearest buildings hide the most; farther ones cover few pixels each.
  constexpr size_t kMostOccluders = 48;
  const Frustum frustum(viewProj);
  occluders_.clear();
  for (const Occluder* o : Occluder::Enabled()) {
    const Transform& t = o->GetTransform();
    const Vector3 scale = t.LossyScale();
    const Matrix4x4 model = Matrix4x4::TRS(t.Position(), t.Rotation(), scale);
    const Vector3 centre = model.MultiplyPoint3x4(o->box.center);
    const float radius =
        o->box.extents.Magnitude() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const float distance = Vector3::Distance(centre, eye);
    // A box out of range or out of view could not hide anything on screen, and would take one of
    // the limited places.
    if (distance - radius > drawDistance || !frustum.SphereVisible(centre, radius)) continue;
    occluders_.push_back({distance, model, o->box});
  }
  if (occluders_.empty()) return;
  const size_t used = std::min(occluders_.size(), kMostOccluders);
  // Only the chosen boxes need to be in order, so the rest of the list is left unsorted.
  std::partial_sort(occluders_.begin(), occluders_.begin() + static_cast<std::ptrdiff_t>(used), occluders_.end(),
                    [](const Blocker& a, const Blocker& b) { return a.distance < b.distance; });
  // The picture uses the same view, eye and near plane as the real one; otherwise items would be
  // judged from the wrong place. The occluders must all be in before the first question to Hides.
  occlusion_.Begin(viewProj, eye, zNear, kWidth, kHeight);
  for (size_t i = 0; i < used; ++i) occlusion_.AddOccluder(occluders_[i].model, occluders_[i].box);
  std::erase_if(visible_, [this](const Item* item) { return occlusion_.Hides(item->model, item->box); });
}

// Draws the depth of opaque_ as the sun sees it, and sets lightViewProj_ and shadowLookup_ for the
// main pass. `sunDir` points from the sun toward the ground and must have unit length. The map's
// size must be above zero, which Draw checks.
void WorldRenderer::DrawShadowMap(const QualityLevelSettings& quality, Vector3 eye, Vector3 forward, Vector3 sunDir) {
  EnsureShadowMap(quality.shadowMapSize);
  if (!shadowFbo_) return;
  // A square round the ground ahead of the camera, seen from the sun.
  const float half = quality.shadowDistanceMetres * 0.5f;
  Vector3 ahead{forward.x, 0, forward.z};
  // Looking straight up or down leaves no horizontal direction to normalise, so a fixed one is
  // taken.
  ahead = ahead.SqrMagnitude() > 1e-6f ? ahead.Normalized() : Vector3::Forward();
  // Most of the square lies in front of the camera. With the sun overhead and a shadow distance of
  // 100 m, half is 50, the centre sits 35 m ahead, and the map covers 85 m forward and 15 m back.
  const Vector3 centre = Vector3(eye.x, 0, eye.z) + ahead * (half * 0.7f);
  // A rotation cannot be built from a direction and an up vector that are parallel, so a nearly
  // vertical sun uses the forward axis as up.
  const Vector3 up = std::fabs(sunDir.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
  constexpr float kBack = 250.0f;  // metres behind the square toward the sun: tall casters fit
  Matrix4x4 view = ViewOf(centre - sunDir * kBack, Quaternion::LookRotation(sunDir, up));
  // Whole texels only: a moving camera does not make the shadow edges crawl.
  const float texel = 2.0f * half / static_cast<float>(shadowSize_);
  const Vector3 c = view.MultiplyPoint3x4(centre);
  view(0, 3) += std::round(c.x / texel) * texel - c.x;
  view(1, 3) += std::round(c.y / texel) * texel - c.y;
  // The square's centre is 250 m from the sun's eye, in the middle of a depth range from 1 to 500
  // m, which leaves room for tall casters on one side and low ground on the other.
  lightViewProj_ = Matrix4x4::Orthographic(-half, half, -half, half, 1.0f, kBack * 2.0f) * view;
  Matrix4x4 toTexture = Matrix4x4::Scale({0.5f, 0.5f, 0.5f});  // -1..1 of the sun's view to 0..1
  // Together with the scale this is 0.5 x + 0.5: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1, the
  // range SunShadow tests against.
  toTexture(0, 3) = toTexture(1, 3) = toTexture(2, 3) = 0.5f;
  shadowLookup_ = toTexture * lightViewProj_;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glEnable(GL_DEPTH_TEST);  // without the test nothing is written to the depth buffer
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(ud_.lightViewProj, 1, GL_FALSE, lightViewProj_.m.data());
  // Back faces cast: the lit faces never shadow themselves, and thin ground planes cast nothing.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the sun, more on steep faces, as a margin on top of
  // the shader's own bias.
  glPolygonOffset(1.5f, 2.0f);
  // The whole list is walked, not visible_: a house behind the camera may throw its shadow into
  // the picture, and the batch of unseen far figures exists for this pass alone.
  for (const Item& item : opaque_) {
    const Vector3 p = view.MultiplyPoint3x4(item.centre);
    // Skips casters whose sphere lies beside the sun's square. Depth is not tested here.
    if (std::fabs(p.x) > half + item.radius || std::fabs(p.y) > half + item.radius) continue;
    glUniformMatrix4fv(ud_.model, 1, GL_FALSE, item.model.m.data());
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.first) * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glCullFace(GL_BACK);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Set only when the map was really drawn. Draw chooses the shader variant by it, so an early
  // return above simply means a frame without shadows.
  shadowsThisFrame_ = true;
}

// Fills the pixels no opaque surface has covered. It must run after the opaque items and before
// the see-through ones, and it leaves the sky's program in use.
void WorldRenderer::DrawSky(const Matrix4x4& viewProj, Vector3 eye) {
  glUseProgram(skyProgram_);
  const Matrix4x4 inv = viewProj.Inverse();
  glUniformMatrix4fv(us_.invViewProj, 1, GL_FALSE, inv.m.data());
  Uniform(us_.eye, eye);
  Uniform(us_.zenith, zenith_);
  Uniform(us_.horizon, horizon_);
  Uniform(us_.ground, ground_);
  Uniform(us_.sunDir, sunDir_);
  Uniform(us_.sunColor, sunColor_);
  // On the far plane, drawn where the depth buffer still holds its cleared far value.
  glEnable(GL_DEPTH_TEST);
  // The triangle's depth is exactly the cleared value of 1, which GL_LESS would reject everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  // The triangle's corners, (-1, -1), (3, -1) and (-1, 3), run counter-clockwise, while front
  // faces here are clockwise, so culling would remove it.
  glDisable(GL_CULL_FACE);
  // The vertex shader makes the corners from the vertex number alone; this array holds no
  // attributes.
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Puts back the state the main pass works with.
  glEnable(GL_CULL_FACE);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  ++drawCalls_;
}

// Draws the world into a window of `width` by `height` pixels. `stepFraction` goes to the
// interpolator, which gives the pose each moving object is drawn at. Depth test, culling,
// blending, program and vertex array are all off when it returns from a full frame, and the
// viewport covers the window.
void WorldRenderer::Draw(int width, int height, const QualityLevelSettings& quality, const PoseInterpolator& poses,
                         float stepFraction) {
  ++frame_;
  drawCalls_ = 0;
  shadowsThisFrame_ = false;
  // Done before anything is collected: items keep pointers into meshes_, and an entry erased later
  // in the frame would leave one dangling.
  if (frame_ % 120 == 0) PruneMeshes();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  Camera* camera = Camera::Current();
  // With no camera the window is still cleared to a dark colour, so the last picture does not
  // linger.
  if (!camera) {
    glClearColor(0.05f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }

  // Where the eye is: a camera riding on a vehicle rides on it where the vehicle is drawn.
  Vector3 eye = camera->GetTransform().Position();
  Quaternion look = camera->GetTransform().Rotation();
  if (const ChaseCamera* chase = camera->GetComponent<ChaseCamera>()) {
    if (const GameObject* target = chase->Target.Get()) {
      const Pose actual = Pose::Of(target->GetTransform());
      const Pose drawn = poses.PoseFor(*target, stepFraction);
      // The camera's own transform follows the vehicle's actual pose. Shifting it by the same
      // difference as the vehicle keeps the two still relative to each other; otherwise the
      // vehicle would jitter in the picture.
      eye = Pose::Carry(actual, drawn, eye);
      look = Pose::Carry(actual, drawn, look);
    }
  }

  const RenderSettings& settings = RenderSettings::Current();
  const float drawDistance = std::min(camera->farClipPlane, quality.drawDistanceMetres);
  // A near plane at zero would break the perspective division, and the far plane below is kept at
  // twice the near one or more for the same reason.
  const float zNear = std::max(camera->nearClipPlane, 1e-3f);
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
  const Matrix4x4 projection = Matrix4x4::Perspective(Camera::VerticalFieldOfView(camera->fieldOfView, aspect), aspect, zNear,
                                                      std::max(drawDistance, zNear * 2.0f));
  const Matrix4x4 viewProj = projection * ViewOf(eye, look);
  const Frustum frustum(viewProj);

  const Light* sun = Light::Sun();
  // Without a sun the shaders still get a valid unit direction, and the black colour makes its
  // light vanish.
  sunDir_ = sun ? sun->Direction().Normalized() : Vector3(0, -1, 0);
  sunColor_ = sun ? Scaled(sun->color, std::max(sun->intensity, 0.0f)) : Color::Black();
  const Color background = camera->backgroundColor;
  if (settings.sky) {
    zenith_ = Scaled(background, 0.8f);  // a deeper blue overhead than at the horizon
    horizon_ = settings.fogColor;
    ground_ = Scaled(settings.fogColor, 0.55f);
  } else {
    // One colour for all three makes the mirrored sky and the fog agree with the plain background
    // that the clear paints.
    zenith_ = horizon_ = ground_ = background;
  }

  // Brings the batches up to date before Collect asks which renderers they cover.
  batcher_.Update();
  const bool shadows = quality.shadows && quality.shadowMapSize > 0 && sun && sun->shadows;
  // The shadow map's square reaches about its side from the eye; a few metres more for the
  // length of a figure's shadow.
  Collect(poses, stepFraction, eye, drawDistance, viewProj, shadows ? quality.shadowDistanceMetres + 5.0f : 0.0f);
  // Only after Collect, which has just uploaded each batch; before it there would be no geometry
  // to upload.
  batcher_.DropGeometry();
  if (shadows) {
    // Comes after Collect because it draws opaque_, and before the target is bound because it
    // changes both framebuffer and viewport.
    DrawShadowMap(quality, eye, look * Vector3::Forward(), sunDir_);
  }

  // The picture: at the render scale, multisampled when the level asks and the driver can.
  const int samples = std::min(quality.antiAliasingSamples, maxSamples_);
  const float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
  // A 1920 x 1080 window at scale 0.75 gives a picture of 1440 x 810. At least one pixel remains
  // even for a window of no size.
  const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  const bool offscreen = samples > 0 || sw != width || sh != height;
  if (offscreen) {
    EnsureTarget(sceneTarget_, sw, sh, samples);
    // OpenGL cannot resolve samples and stretch in a single copy, so a multisampled picture of
    // another size needs a plain one in between.
    if (samples > 0 && (sw != width || sh != height)) EnsureTarget(resolveTarget_, sw, sh, 0);
  }
  // If the target could not be made, the frame goes straight to the window at full size, without
  // antialiasing or scaling.
  const bool useTarget = offscreen && sceneTarget_.fbo != 0;
  glBindFramebuffer(GL_FRAMEBUFFER, useTarget ? sceneTarget_.fbo : 0);
  glViewport(0, 0, useTarget ? sw : width, useTarget ? sh : height);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // The best levels soften the shadow's edge with nine taps; the others take one filtered tap.
  const int shadow = !shadowsThisFrame_ ? 0 : quality.antiAliasingSamples >= 4 ? 2 : 1;
  glossy_ = &world_[shadow][quality.skyReflections ? 2 : 1];
  matte_ = &world_[shadow][0];
  // glossy_ comes last on purpose: SetFrame leaves its program in use, and u_ is set to it on the
  // next line, so DrawItem starts with the two in step.
  for (const World* w : {matte_, glossy_}) SetFrame(*w, viewProj, eye, settings, drawDistance);
  u_ = glossy_;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowsThisFrame_ ? shadowTexture_ : 0);
  glActiveTexture(GL_TEXTURE0);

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
  for (const Item& item : opaque_) {
    // Unseen far figures were collected for their shadows only and stop here. visible_ points into
    // opaque_, which must not grow from now on.
    if (!item.castsOnly && frustum.SphereVisible(item.centre, item.radius)) visible_.push_back(&item);
  }
  if (!drawHidden_) DropHidden(viewProj, eye, zNear, drawDistance);
  std::sort(visible_.begin(), visible_.end(), [](const Item* a, const Item* b) { return a->distance < b->distance; });
  for (const Item* item : visible_) DrawItem(*item);
  // The sky only where nothing opaque was drawn, before the see-through surfaces blend over it.
  if (settings.sky) {
    DrawSky(viewProj, eye);
    // DrawSky switched programs behind u_'s back. Without this line the first see-through item
    // could be drawn with the sky's program, as DrawItem switches only when u_ changes.
    glUseProgram(u_->program);
  }

  if (!transparent_.empty()) {
    // Farthest first, so that nearer surfaces blend over what lies behind them. The order goes by
    // the centre of each item, not by triangle.
    std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still hidden by opaque ones in front, but do not write depth and so
    // do not cut each other out.
    glDepthMask(GL_FALSE);
    for (const Item& item : transparent_) {
      if (frustum.SphereVisible(item.centre, item.radius)) DrawItem(item);
    }
    // Must be on again before the next frame, since glClear leaves the depth buffer untouched
    // while the mask is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glActiveTexture(GL_TEXTURE1);
  // Releases the shadow map from unit 1, so it is not bound for reading when the next frame draws
  // into it.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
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
      // Averages the samples into single pixels. Both rectangles have the same size, as a resolve
      // demands.
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      source = resolveTarget_.fbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // An exact copy when the sizes match; otherwise linear filtering smooths the enlarged picture.
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                      sw == width && sh == height ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, width, height);
}
