#include "app/KeyboardHands.h"

#include <algorithm>
#include <cmath>

namespace {

// How much of a wish the keys may still owe: a few changes' worth, so a wish that cannot be met
// (a key held against a stop) does not leave a debt that drives the keys long after.
constexpr float kMostOwed = 0.3f;

float Nearest(float v, float low) { return std::clamp(std::round(v), low, 1.0f); }

}  // namespace

float KeyboardHands::Pair::Next(float wish, double now, double dt) {
  if (!std::isfinite(wish)) wish = 0;
  owed = std::clamp(owed + (wish - value) * static_cast<float>(dt), -kMostOwed, kMostOwed);
  if (now - changedAt + 1e-9 >= kChangeSeconds) {
    // The key that best pays what is owed over the next hold.
    const float want = Nearest(wish + owed / static_cast<float>(kChangeSeconds), low);
    if (want != value) {
      value = want;
      changedAt = now;
    }
  }
  return value;
}

VehicleInput KeyboardHands::Give(const VehicleInput& wish, double now) {
  const double dt = last_ < 0 ? 0 : std::max(0.0, now - last_);
  last_ = now;
  VehicleInput keys;
  keys.throttle = throttle_.Next(wish.throttle, now, dt);
  keys.steer = steer_.Next(wish.steer, now, dt);
  keys.brake = brake_.Next(wish.brake, now, dt);
  if (wish.handbrake != handbrake_ && now - handbrakeChangedAt_ + 1e-9 >= kChangeSeconds) {
    handbrake_ = wish.handbrake;
    handbrakeChangedAt_ = now;
  }
  keys.handbrake = handbrake_;
  pending_.push_back({now + kReactionSeconds, keys});
  while (!pending_.empty() && pending_.front().at <= now + 1e-9) {
    given_ = pending_.front().keys;
    pending_.pop_front();
  }
  return given_;
}
