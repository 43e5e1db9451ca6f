// What a person at a keyboard can do with the bus's controls: the throttle and the steering are
// each a key pair, so each is only -1, 0 or 1, and the brake and the handbrake are one key each
// (0 or 1); a finger changes a key at most every kChangeSeconds; and what the driver decides
// reaches the keys kReactionSeconds later.
// The autopilot's route driver (RouteDriver), with a keyboard's hands, decides in analogue
// terms and gives its wishes here; the keys follow them by pressing and releasing in turn, so
// that over a few changes each key is down for the share of the time the wish asks (as a driver
// taps a key to hold a gentle turn).
#pragma once

#include <deque>

#include "platform/vehicle/VehicleController.h"

class KeyboardHands {
 public:
  static constexpr double kChangeSeconds = 0.15;
  static constexpr double kReactionSeconds = 0.25;

  // The driver's wish at game time `now` (seconds, never going back). Returns what the keys
  // give the bus at `now`: every axis -1, 0 or 1; the handbrake is a key too.
  VehicleInput Give(const VehicleInput& wish, double now);

 private:
  // One key pair, or one key (the brake): what it gives, when it last changed, and the wish it
  // still owes.
  struct Pair {
    float low = -1;  // 0 for a single key (the brake)
    float value = 0;
    double changedAt = -1e9;
    float owed = 0;  // wish minus given, summed over time (key-seconds)
    float Next(float wish, double now, double dt);
  };
  struct Decision {
    double at;  // when it reaches the keys
    VehicleInput keys;
  };
  Pair throttle_, steer_;
  Pair brake_{0};
  bool handbrake_ = false;
  double handbrakeChangedAt_ = -1e9;
  double last_ = -1;
  std::deque<Decision> pending_;
  VehicleInput given_;
};
