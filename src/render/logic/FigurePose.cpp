#include "render/logic/FigurePose.h"

#include <cmath>

namespace FigurePose {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::Pi;

// Turns +y toward +z: a standing segment leans forward.
Quaternion Lean(float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Right()); }
// Turns -y toward +z: a hanging limb swings forward.
Quaternion Swing(float degrees) { return Quaternion::AngleAxis(-degrees, Vector3::Right()); }
// Turns -y toward +x (side +1) or -x (side -1): a limb goes out to its side.
Quaternion Spread(float degrees, float side) { return Quaternion::AngleAxis(degrees * side, Vector3::Forward()); }

float Smooth(float t) {
  t = Mathf::Clamp01(t);
  return t * t * (3 - 2 * t);
}

FigureAngles Idle(float phase) {
  FigureAngles a;
  // Breathing and a slight weight shift, so a waiting crowd is not frozen.
  const float s = std::sin(phase * kTwoPi);
  a.spineLean = 1.5f + s;
  a.headNod = -2.0f;
  a.upperArm[0] = a.upperArm[1] = 4.0f;
  a.elbow[0] = a.elbow[1] = 10.0f + 2.0f * s;
  a.knee[0] = 2.0f;
  a.knee[1] = 4.0f;
  return a;
}

FigureAngles Walk(float phase) {
  FigureAngles a;
  const float s = std::sin(phase * kTwoPi), c = std::cos(phase * kTwoPi);
  // One cycle is two steps: the left leg forward at a quarter, the right at three quarters.
  a.thigh[0] = 26.0f * s;
  a.thigh[1] = -26.0f * s;
  // The knee bends as the leg swings through, and little while it carries the body.
  a.knee[0] = 8.0f + 38.0f * std::max(0.0f, c);
  a.knee[1] = 8.0f + 38.0f * std::max(0.0f, -c);
  a.upperArm[0] = -22.0f * s;
  a.upperArm[1] = 22.0f * s;
  a.elbow[0] = 18.0f + 10.0f * std::max(0.0f, -s);
  a.elbow[1] = 18.0f + 10.0f * std::max(0.0f, s);
  a.spineLean = 4.0f;
  a.headNod = -3.0f;
  // The body is highest when the legs pass each other, lowest at full stride.
  a.hipHeight = 0.53f - 0.012f * std::fabs(s);
  return a;
}

FigureAngles Sit(float phase) {
  FigureAngles a;
  const float s = std::sin(phase * kTwoPi);
  a.hipHeight = 0.265f;  // on a seat about 0.46 m high
  a.thigh[0] = a.thigh[1] = 88.0f;
  a.knee[0] = a.knee[1] = 88.0f;
  a.legSpread = 6.0f;
  a.spineLean = -4.0f + 0.8f * s;
  a.upperArm[0] = a.upperArm[1] = 28.0f;
  a.elbow[0] = a.elbow[1] = 55.0f;
  return a;
}

FigureAngles Fall(float phase) {
  // Knees give, the body goes over backward, the arms fly up.
  const float t = Smooth(phase);
  FigureAngles a;
  a.bodyPitch = -88.0f * t;
  a.knee[0] = 30.0f * std::sin(t * Mathf::Pi) + 10.0f * t;
  a.knee[1] = 40.0f * std::sin(t * Mathf::Pi) + 25.0f * t;
  a.thigh[0] = 20.0f * t;
  a.thigh[1] = 35.0f * t;
  a.upperArm[0] = a.upperArm[1] = 150.0f * t;
  a.elbow[0] = a.elbow[1] = 20.0f * t;
  a.armSpread = 6.0f + 40.0f * t;
  a.legSpread = 2.0f + 10.0f * t;
  a.headNod = 15.0f * t;
  return a;
}

}  // namespace

FigureAngles ForState(std::string_view state, float phase) {
  const float p = phase - std::floor(phase);
  if (state == "Walk") return Walk(p);
  if (state == "Sit") return Sit(p);
  if (state == "Fall") return Fall(Mathf::Clamp01(phase));  // plays once: holds its end
  return Idle(p);
}

FigureAngles Blend(const FigureAngles& a, const FigureAngles& b, float t) {
  t = Mathf::Clamp01(t);
  auto mix = [t](float x, float y) { return x + (y - x) * t; };
  FigureAngles o;
  o.hipHeight = mix(a.hipHeight, b.hipHeight);
  o.bodyPitch = mix(a.bodyPitch, b.bodyPitch);
  o.spineLean = mix(a.spineLean, b.spineLean);
  o.headNod = mix(a.headNod, b.headNod);
  for (int i = 0; i < 2; ++i) {
    o.thigh[i] = mix(a.thigh[i], b.thigh[i]);
    o.knee[i] = mix(a.knee[i], b.knee[i]);
    o.upperArm[i] = mix(a.upperArm[i], b.upperArm[i]);
    o.elbow[i] = mix(a.elbow[i], b.elbow[i]);
  }
  o.armSpread = mix(a.armSpread, b.armSpread);
  o.legSpread = mix(a.legSpread, b.legSpread);
  return o;
}

FigureAngles Ragdoll(float seconds, std::uint32_t seed) {
  FigureAngles a = Fall(seconds / kRagdollSeconds);
  // Limp limbs land each their own way.
  auto vary = [&seed](float range) {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 2.0f * range;
  };
  const float t = Smooth(seconds / kRagdollSeconds);
  a.upperArm[0] += vary(50) * t;
  a.upperArm[1] += vary(50) * t;
  a.armSpread += vary(25) * t;
  a.knee[0] = std::max(0.0f, a.knee[0] + vary(20) * t);
  a.knee[1] = std::max(0.0f, a.knee[1] + vary(20) * t);
  return a;
}

void Segments(const FigureAngles& a, float height, std::array<FigureSegment, kFigurePartCount>& out) {
  const float h = height;
  auto set = [&out](FigurePart p, Vector3 at, Quaternion r) { out[static_cast<size_t>(p)] = {at, r}; };
  const Quaternion body = Lean(a.bodyPitch);
  // Lying down, the back rests on the ground instead of sinking half the chest into it.
  const float lift = kTorsoDepth * 0.5f * h * std::fabs(std::sin(a.bodyPitch * Mathf::Deg2Rad));
  const Vector3 hip = body * Vector3(0, a.hipHeight * h, 0) + Vector3(0, lift, 0);
  const Quaternion chest = body * Lean(a.spineLean);
  set(FigurePart::Chest, hip, chest);
  set(FigurePart::Head, hip + chest * Vector3(0, kNeckOverHip * h, 0), chest * Lean(a.headNod));

  const FigurePart arms[2][2] = {{FigurePart::UpperArmLeft, FigurePart::ForearmLeft},
                                 {FigurePart::UpperArmRight, FigurePart::ForearmRight}};
  const FigurePart legs[2][3] = {{FigurePart::ThighLeft, FigurePart::ShinLeft, FigurePart::FootLeft},
                                 {FigurePart::ThighRight, FigurePart::ShinRight, FigurePart::FootRight}};
  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    const Vector3 shoulder = hip + chest * Vector3(side * kShoulderHalfWidth * h, kShoulderOverHip * h, 0);
    const Quaternion upper = chest * Spread(a.armSpread, side) * Swing(a.upperArm[i]);
    set(arms[i][0], shoulder, upper);
    set(arms[i][1], shoulder + upper * Vector3(0, -kUpperArm * h, 0), upper * Swing(a.elbow[i]));

    const Vector3 hipJoint = hip + body * Vector3(side * kHipHalfWidth * h, 0, 0);
    const Quaternion thigh = body * Spread(a.legSpread, side) * Swing(a.thigh[i]);
    set(legs[i][0], hipJoint, thigh);
    const Vector3 knee = hipJoint + thigh * Vector3(0, -kThigh * h, 0);
    const Quaternion shin = thigh * Swing(-a.knee[i]);
    set(legs[i][1], knee, shin);
    // The foot stays level with the shin's own bend undone, as an ankle would keep it.
    set(legs[i][2], knee + shin * Vector3(0, -kShin * h, 0), shin * Swing(a.knee[i] - a.thigh[i]));
  }
}

}  // namespace FigurePose
