#include "render/WorldPrograms.h"

#include <string>

#include "render/GlHeaders.h"
#include "render/GlProgram.h"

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

const char* kDepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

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

}  // namespace

bool WorldPrograms::BuildLit(int shadow, int mirror, std::string& error) {
  constexpr const char* kShadowTaps[kShadowKinds] = {"0", "1", "3"};
  const std::string head = std::string("#version 330 core\n#define SUN_SHADOW ") + kShadowTaps[shadow] +
                           "\n#define MIRROR " + std::to_string(mirror) + "\n";
  const std::string vertex = head + kVertexShaderBody, fragment = head + kFragmentShaderBody;
  LitProgram& w = lit_[shadow][mirror];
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

bool WorldPrograms::Build(std::string& error) {
  auto loc = [](unsigned p, const char* name) { return glGetUniformLocation(p, name); };
  for (int shadow = 0; shadow < kShadowKinds; ++shadow) {
    for (int mirror = 0; mirror < kMirrorKinds; ++mirror) {
      if (!BuildLit(shadow, mirror, error)) return false;
    }
  }
  caster_.program = LinkGlProgram(kDepthVertexShader, kDepthFragmentShader, "shadow", error);
  sky_.program = caster_.program ? LinkGlProgram(kSkyVertexShader, kSkyFragmentShader, "sky", error) : 0;
  if (!sky_.program) return false;
  caster_.model = loc(caster_.program, "uModel");
  caster_.lightViewProj = loc(caster_.program, "uLightViewProj");
  sky_.invViewProj = loc(sky_.program, "uInvViewProj");
  sky_.eye = loc(sky_.program, "uEye");
  sky_.zenith = loc(sky_.program, "uZenith");
  sky_.horizon = loc(sky_.program, "uHorizon");
  sky_.ground = loc(sky_.program, "uGround");
  sky_.sunDir = loc(sky_.program, "uSunDir");
  sky_.sunColor = loc(sky_.program, "uSunColor");
  return true;
}

WorldPrograms::~WorldPrograms() {
  for (const auto& byShadow : lit_) {
    for (const LitProgram& w : byShadow) {
      if (w.program) glDeleteProgram(w.program);
    }
  }
  for (unsigned p : {caster_.program, sky_.program}) {
    if (p) glDeleteProgram(p);
  }
}
