// The world's GLSL programs and where their uniforms are: nine lit programs, one for each
// choice a surface or a quality level makes (a software renderer pays for both sides of every
// branch, so each choice is a program of its own), the shadow map's caster program and the
// sky's. Needs the window's GL context current.
#pragma once

#include <string>

class WorldPrograms {
 public:
  // [no shadow, one tap of the shadow map, nine taps] and [mirroring nothing, the sky's
  // gradient, the whole sky].
  static constexpr int kShadowKinds = 3, kMirrorKinds = 3;

  // A lit program and its uniforms (-1: the program does not use it).
  struct LitProgram {
    unsigned program = 0;
    int model = -1, viewProj = -1, normalMat = -1, color = -1, emission = -1, gloss = -1, metal = -1, glow = -1,
        sunDir = -1, sunColor = -1, ambient = -1, eye = -1, fogColor = -1, fogRange = -1, fogOn = -1, zenith = -1,
        horizon = -1, ground = -1, shadowLookup = -1, shadowMap = -1, shadowTexel = -1;
  };
  // Draws depth only, from the sun.
  struct CasterProgram {
    unsigned program = 0;
    int model = -1, lightViewProj = -1;
  };
  // One triangle over the whole screen on the far plane, the sky along each pixel's ray.
  struct SkyProgram {
    unsigned program = 0;
    int invViewProj = -1, eye = -1, zenith = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1;
  };

  WorldPrograms() = default;
  WorldPrograms(const WorldPrograms&) = delete;
  WorldPrograms& operator=(const WorldPrograms&) = delete;
  ~WorldPrograms();

  // Compiles and links them all. False with `error` when one does not build.
  bool Build(std::string& error);

  // [Limit: 0 <= shadow < kShadowKinds, 0 <= mirror < kMirrorKinds]
  const LitProgram& Lit(int shadow, int mirror) const { return lit_[shadow][mirror]; }
  const CasterProgram& Caster() const { return caster_; }
  const SkyProgram& Sky() const { return sky_; }

 private:
  bool BuildLit(int shadow, int mirror, std::string& error);

  LitProgram lit_[kShadowKinds][kMirrorKinds];
  CasterProgram caster_;
  SkyProgram sky_;
};
