// How a jointed figure stands this frame: joint angles for each animator state, blends
// between them, the ragdoll drop of a figure run over, and where each segment goes. Angles
// are degrees; a figure's own space has its feet at the origin, y up, z forward, x right.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/Math.h"

struct FigureAngles {
  float hipHeight = 0.53f;    // hip joint over the feet, share of the height [0..1]
  float bodyPitch = 0;        // the whole figure about its feet, + forward (lying on its back: -90)
  float spineLean = 0;        // chest forward of upright
  float headNod = 0;          // head forward of the chest
  float thigh[2] = {0, 0};    // left, right: forward of hanging straight down
  float knee[2] = {0, 0};     // shin bent back from the thigh [>= 0]
  float upperArm[2] = {0, 0}; // forward of hanging straight down
  float elbow[2] = {0, 0};    // forearm bent forward from the upper arm [>= 0]
  float armSpread = 6;        // arms out to the sides
  float legSpread = 2;        // legs out to the sides
};

enum class FigurePart {
  Chest, Head, UpperArmLeft, ForearmLeft, UpperArmRight, ForearmRight,
  ThighLeft, ShinLeft, FootLeft, ThighRight, ShinRight, FootRight, Count
};
inline constexpr int kFigurePartCount = static_cast<int>(FigurePart::Count);

// A segment's joint and turn in the figure's space. Limbs hang from their joint (down -y),
// the chest and head stand on theirs (+y).
struct FigureSegment {
  Vector3 position;
  Quaternion rotation;
};

namespace FigurePose {

// Body proportions, shares of the height: what the segments' meshes are built to.
inline constexpr float kThigh = 0.245f, kShin = 0.245f, kUpperArm = 0.17f, kForearm = 0.16f;
inline constexpr float kHipHalfWidth = 0.055f, kShoulderHalfWidth = 0.125f, kShoulderOverHip = 0.275f;
inline constexpr float kNeckOverHip = 0.33f, kHeadRadius = 0.07f;
inline constexpr float kTorsoWidth = 0.24f, kTorsoHeight = 0.29f, kTorsoDepth = 0.13f;
inline constexpr float kThighRadius = 0.04f, kShinRadius = 0.032f, kArmRadius = 0.028f, kForearmRadius = 0.025f;
inline constexpr float kFootHeight = 0.035f, kFootLength = 0.13f;
inline constexpr float kRagdollSeconds = 0.7f;  // from standing to lying still

// The pose of the state named `state` at `phase` (0..1 through its cycle): "Walk", "Sit",
// "Fall"; any other name stands idle.
FigureAngles ForState(std::string_view state, float phase);
// `a` to `b` by `t` (0..1), every angle and the hip height alike.
FigureAngles Blend(const FigureAngles& a, const FigureAngles& b, float t);
// A figure whose animator stopped `seconds` ago: it topples backward, limbs flung, and lies
// still from kRagdollSeconds on. `seed` varies how the limbs land.
FigureAngles Ragdoll(float seconds, std::uint32_t seed);
// The segments of a figure `height` metres tall in pose `a`. [height > 0]
void Segments(const FigureAngles& a, float height, std::array<FigureSegment, kFigurePartCount>& out);

}  // namespace FigurePose
