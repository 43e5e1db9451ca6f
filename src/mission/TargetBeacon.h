// The beacon over the place the mission wants the bus next: a tall see-through column of light
// with a chevron bobbing over the middle of the zone, seen over the roofs from across the city.
// It stands on the target the mission publishes (MissionStatus): the next stop's zone, then
// the finish zone. It goes once a stop's passengers are called (that stop is being served) and
// once the run is over; the compass and the minimap point where it stands.
#pragma once

#include <memory>
#include <vector>

#include "mission/TargetColors.h"
#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"

class Material;
struct MissionStatus;

class TargetBeacon : public Behaviour {
 public:
  Handle<GameObject> Look;     // the column and the chevron; shown only while there is a target
  Handle<GameObject> Chevron;  // bobs and turns over the zone
  // Tinted with the target's colour, each keeping its own alpha (the column faint, the chevron solid).
  std::vector<std::shared_ptr<Material>> Tinted;
  TargetColors Colors;                    // the target's colour, as the minimap's
  float ChevronHeightMetres = 9.0f;       // over the ground of the zone
  float BobMetres = 0.6f;                 // up and down, each way
  float BobSeconds = 1.6f;                // one bob [Limit: > 0]
  float SpinDegreesPerSecond = 90.0f;

  // A target is shown now; where it stands is this object's position.
  bool Showing() const { return showing_; }
  // Whether the beacon stands for this state of the mission: while the bus drives to a target
  // whose passengers have not been called yet.
  static bool ShowsFor(const MissionStatus& status);

 protected:
  void LateUpdate() override;

 private:
  void Tint(Color c);

  bool showing_ = false;
  int tintedFor_ = -2;  // the stop index the tint was chosen for; -1 the finish
  float spinDegrees_ = 0;
};
