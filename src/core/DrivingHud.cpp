/*
 * Copies the current mission status into the HUD's texts once per LateUpdate. The last shown
 * values are kept in members, so a string is built and written only when its value changes.
 */
#include "core/DrivingHud.h"

#include <cmath>
#include <cstdio>

#include "game/MissionStatus.h"
#include "platform/GameObject.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// Does nothing when the handle yields no text, so a HUD may leave out some of its widgets.
void Put(const Handle<Text>& text, std::string value) {
  if (Text* t = text.Get()) t->text = std::move(value);
}

}  // namespace

// Drops fractions and shows negative times as zero: 75.9 gives 1:15. Minutes do not roll into
// hours, so 3600 gives 60:00.
std::string DrivingHud::ClockText(float seconds) {
  const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
  char out[32];
  std::snprintf(out, sizeof out, "%ld:%02ld", whole / 60, whole % 60);
  return out;
}

const char* DrivingHud::GearText(int gear) { return gear < 0 ? "R" : gear == 0 ? "N" : "D"; }

void DrivingHud::LateUpdate() {
  const MissionStatus& status = MissionStatus::Current();
  if (const VehicleController* bus = status.bus.Get()) {
    const int speed = static_cast<int>(std::lround(std::fabs(bus->SpeedKmh())));
    if (speed != speed_) Put(Speed, std::to_string(speed_ = speed));
    // Reduced to its sign before comparing, so shifting between forward gears does not rewrite the
    // same "D".
    const int gear = bus->Gear() < 0 ? -1 : bus->Gear() == 0 ? 0 : 1;
    if (gear != gear_) Put(Gear, GearText(gear_ = gear));
  }
  const int clock = static_cast<int>(status.seconds);
  if (clock != clock_) Put(Clock, ClockText(static_cast<float>(clock_ = clock)));
  if (status.boarded != boarded_ || status.expected != expected_) {
    boarded_ = status.boarded;
    expected_ = status.expected;
    Put(Passengers, std::to_string(boarded_) + "/" + std::to_string(expected_));
    Put(BoardingCount, "PASSENGERS " + std::to_string(boarded_) + "/" + std::to_string(expected_));
  }
  const bool boarding = status.phase == MissionStatus::Phase::Boarding || status.called;
  if (GameObject* banner = BoardingBanner.Get(); banner && banner->ActiveSelf() != boarding) banner->SetActive(boarding);

  // `summed_` lets this run once, so the summary keeps the totals from the first frame that sees
  // the mission complete.
  if (status.phase == MissionStatus::Phase::Complete && !summed_) {
    summed_ = true;
    Put(CompleteTime, ClockText(status.seconds));
    Put(CompletePassengers, std::to_string(status.boarded));
    Put(CompleteHits, std::to_string(status.kills));
  }
}
