// The driving figures of the gameplay screen, read from the running mission (MissionStatus)
// and its bus each frame: the speed in km/h with the gear (D forward, N neutral, R reverse),
// the mission's clock, the passengers on board out of all the mission's, a banner counting
// them in while a stop boards, and the completion panel's figures (time, passengers carried,
// hits). A text is rewritten only when its figure changes.
#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Text.h"

class DrivingHud : public Behaviour {
 public:
  Handle<Text> Speed;          // "37"
  Handle<Text> Gear;           // "D", "N" or "R"
  Handle<Text> Clock;          // "1:05"
  Handle<Text> Passengers;     // "4/8"
  Handle<GameObject> BoardingBanner;  // shown while a stop's passengers walk in
  Handle<Text> BoardingCount;  // "PASSENGERS 2/4" in the banner
  Handle<Text> CompleteTime;   // the completion panel's figures
  Handle<Text> CompletePassengers;
  Handle<Text> CompleteHits;

  // "m:ss" of whole game seconds, minutes not bounded ("75:03"); negative counts as 0.
  static std::string ClockText(float seconds);
  // "D" for a forward gear, "N" for neutral, "R" for reverse.
  static const char* GearText(int gear);

 protected:
  void LateUpdate() override;

 private:
  int speed_ = -1, gear_ = -2, clock_ = -1, boarded_ = -1, expected_ = -1;
  bool summed_ = false;  // the completion figures are written
};
