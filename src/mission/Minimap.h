// The HUD's minimap: the streets round the bus, north up like the compass, the bus as an arrow
// the way it faces, the mission's target (pinned to the edge while it is off the map) and the
// way to it along the streets. The way is planned when a target appears or changes and again
// when the bus leaves it; what the bus has driven of it is not drawn. The player's minimap key
// or button (ControlBindings) hides and shows it.
// Draws into `Map` (a Sketch, best a child of this object: hiding the map hides that object and
// this behaviour goes on reading the key). Each LateUpdate, after the bus has moved, it takes
// down what the picture shows and marks the sketch stale; the picture is drawn when it is read
// (Sketch's painter), so a run without a window, which never reads it, never draws it.
#pragma once

#include <functional>
#include <vector>

#include "mission/TargetColors.h"
#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/compass/MapView.h"

class Sketch;
struct MissionStatus;

class Minimap : public Behaviour {
 public:
  // A paved street's upright rectangle, world metres.
  struct StreetRect {
    float minX, minZ, maxX, maxZ;
  };

  Handle<Sketch> Map;
  std::vector<StreetRect> Streets;  // as the city builder lays them
  // Plans the way from the bus (its position and forward, world) to the mission's target and
  // on through what is left of the mission, as points along the lanes; empty when there is no
  // way. Set by the scene's builder, which knows the city.
  std::function<std::vector<Vector3>(Vector3 busPosition, Vector3 busForward, const MissionStatus& status)> PlanRoute;
  float MetresAcross = 240.0f;        // world metres the map's width shows [Limit: > 0]
  float OffRouteMetres = 12.0f;       // the bus further than this from the way gets a new one
  float ReplanSeconds = 1.0f;         // at most one new plan in this much game time
  Color RouteColor{0.3f, 0.85f, 1.0f, 1};
  TargetColors Colors;                // the target's colour, as the beacon's

  // The way planned last, world points; empty when there is none.
  const std::vector<Vector3>& Route() const { return route_; }
  // The projection used for the last drawing (the last time the picture was read).
  const MapView& View() const { return view_; }
  bool Shown() const;
  void Show(bool on);

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  // What the next drawing shows, as the last LateUpdate found it.
  struct Picture {
    Vector3 bus, forward;  // world
    bool target = false;   // a running mission's target, with the way to it
    Vector3 targetAt;      // world
    Color targetColor;
  };

  // The way was planned to the target and the stop the status drives to now.
  bool IsPlannedFor(const MissionStatus& status) const;
  // The bus `offMetres` from the way: time to plan again, since no way was found last time (the
  // bus may have moved to one) or the bus has left it; at most once every ReplanSeconds.
  bool IsDueForReplan(float offMetres) const;
  void Plan(const MissionStatus& status, Vector3 bus, Vector3 forward);
  // Moves `along_` to the route point nearest the bus; returns how far off it the bus is, metres.
  float Advance(Vector3 bus);
  void Draw(Sketch& map);

  std::vector<Vector3> route_;
  size_t along_ = 0;          // the route point the bus has reached
  bool plannedTarget_ = false;
  Vector3 plannedFor_;        // the target the way was planned to
  int plannedStop_ = -1;
  double lastPlan_ = -1e9;
  MapView view_;
  Picture picture_;
  Handle<Sketch> painted_;  // the sketch that has this minimap as its painter
  std::vector<Vector2> scratch_;
  MapStrips strips_;
};
