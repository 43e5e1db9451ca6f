/*
 * Splits the work between LateUpdate, which keeps the route current and copies what the picture
 * needs, and Draw, which the sketch calls through its painter. Both share route_ and along_:
 * planning replaces the route, Advance moves the index along it, and Draw shows only what lies
 * beyond that index. Planning goes on while the map is hidden, so the way is ready when it is
 * shown again.
 */
#include "mission/Minimap.h"

#include <algorithm>
#include <cmath>

#include "game/ControlBindings.h"
#include "game/MissionStatus.h"
#include "platform/GameObject.h"
#include "platform/Sketch.h"
#include "platform/Time.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr size_t kLookAheadPoints = 80;  // route points are about a metre apart

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

Color Darker(Color c) { return {c.r * 0.25f, c.g * 0.25f, c.b * 0.25f, 0.9f}; }

}  // namespace

// A missing map counts as hidden, so LateUpdate can use the pointer once this returns true.
bool Minimap::Shown() const {
  const Sketch* map = Map.Get();
  return map && map->GetGameObject().ActiveSelf();
}

void Minimap::Show(bool on) {
  if (Sketch* map = Map.Get()) map->GetGameObject().SetActive(on);
}

void Minimap::Update() {
  if (ControlBindings::Pressed(DriveAction::Minimap)) Show(!Shown());
}

// The index never moves back, and the window keeps it from jumping to a far part of the route that
// passes close by. With along_ = 10 and 200 points, it searches 10 to 89. An empty route returns
// 1e30, which reads as far off the way.
float Minimap::Advance(Vector3 bus) {
  // Where the bus has got to along the way, looking a little ahead of where it was.
  const size_t end = std::min(route_.size(), along_ + kLookAheadPoints);
  float best = 1e30f;
  for (size_t i = along_; i < end; ++i) {
    const float d = FlatDistance(route_[i], bus);
    if (d < best) {
      best = d;
      along_ = i;
    }
  }
  return best;
}

// A target that shifts by up to a metre keeps its plan. The negated comparison also accepts a NaN
// distance, which would otherwise force a new plan every frame.
bool Minimap::IsPlannedFor(const MissionStatus& status) const {
  return plannedTarget_ && plannedStop_ == status.stop && !(FlatDistance(plannedFor_, status.target) > 1.0f);
}

bool Minimap::IsDueForReplan(float offMetres) const {
  if (Time::GameTime() - lastPlan_ < ReplanSeconds) return false;
  return route_.empty() || offMetres > OffRouteMetres;
}

void Minimap::Plan(const MissionStatus& status, Vector3 bus, Vector3 forward) {
  // Without a planner the route stays empty, and LateUpdate tries again every ReplanSeconds. The
  // index must restart with the new points, as it counted along the old ones.
  route_ = PlanRoute ? PlanRoute(bus, forward, status) : std::vector<Vector3>{};
  along_ = 0;
  plannedTarget_ = true;
  plannedFor_ = status.target;
  plannedStop_ = status.stop;
  lastPlan_ = Time::GameTime();
}

void Minimap::LateUpdate() {
  const MissionStatus& status = MissionStatus::Current();
  const VehicleController* bus = status.bus.Get();
  if (!bus || !status.IsRunning() || !status.hasTarget) {
    route_.clear();
    // Forgetting the plan lets the next target get its way at once, without waiting for
    // ReplanSeconds.
    plannedTarget_ = false;
  } else {
    const Vector3 p = bus->GetTransform().Position();
    // A new target gets its way at once; a bus that has left the way gets a new one in time.
    if (!IsPlannedFor(status) || IsDueForReplan(Advance(p))) Plan(status, p, bus->GetTransform().Forward());
  }
  if (!Shown()) return;
  Sketch* map = Map.Get();
  // The painter is set once per sketch, and again if Map is changed. It holds a handle, so a
  // sketch that outlives this minimap draws nothing through it.
  if (painted_ != map) {
    map->SetPainter([self = Handle<Minimap>(*this)](Sketch& sketch) {
      if (Minimap* m = self.Get()) m->Draw(sketch);
    });
    painted_ = map;
  }
  // With no bus the map stays centred where it was last drawn.
  picture_.bus = bus ? bus->GetTransform().Position() : view_.centre;
  picture_.forward = bus ? bus->GetTransform().Forward() : Vector3::Forward();
  picture_.target = status.IsRunning() && status.hasTarget;
  picture_.targetAt = status.target;
  picture_.targetColor = Colors.ForTarget(status);
  map->MarkStale();
}

void Minimap::Draw(Sketch& map) {
  const Vector3 bus = picture_.bus, forward = picture_.forward;
  map.Clear();
  // The view must be set before any ToMap call below. A map 300 wide showing 240 m gives 0.8 m per
  // pixel.
  view_.halfSize = map.Size() * 0.5f;
  view_.metresPerPixel = MetresAcross / std::max(map.Size().x, 1.0f);
  view_.centre = bus;
  const Vector2 h = view_.halfSize;

  // The streets, cut to the map (they are upright rectangles, so cutting is a clamp).
  const Color paved{0.55f, 0.58f, 0.63f, 0.95f};
  for (const StreetRect& g : Streets) {
    const Vector2 a = view_.ToMap({g.minX, 0, g.minZ}), b = view_.ToMap({g.maxX, 0, g.maxZ});
    // Streets wholly outside must go first, since clamping would turn them inside out: with h.x =
    // 120, a street from 150 to 200 would get x0 = 150 and x1 = 120.
    if (b.x < -h.x || a.x > h.x || b.y < -h.y || a.y > h.y) continue;
    const float x0 = std::max(a.x, -h.x), x1 = std::min(b.x, h.x), y0 = std::max(a.y, -h.y), y1 = std::min(b.y, h.y);
    const Vector2 quad[] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    map.AddPolygon(quad, paved);
  }

  if (picture_.target) {
    // The way still to drive: from the bus on along the planned points.
    if (!route_.empty()) {
      scratch_.clear();
      scratch_.push_back(view_.ToMap(bus));
      // The bus's own position stands in for the point it has reached, so the line doesn't lead
      // back to it.
      for (size_t i = along_ + 1; i < route_.size(); ++i) scratch_.push_back(view_.ToMap(route_[i]));
      strips_.Clear();
      view_.Clip(scratch_, strips_);
      // All dark edges go down before any coloured strip, so no edge covers the route where strips
      // meet.
      for (size_t k = 0; k < strips_.Count(); ++k) map.AddStrip(strips_.Strip(k), {0.05f, 0.15f, 0.25f, 0.8f}, 11);
      for (size_t k = 0; k < strips_.Count(); ++k) map.AddStrip(strips_.Strip(k), RouteColor, 6);
    }
    const Color c = picture_.targetColor;
    const Vector2 at = view_.PinInside(view_.ToMap(picture_.targetAt), 16);
    map.AddDisc(at, 15, Darker(c));
    map.AddDisc(at, 11, c);
  }

  // The bus: an arrow the way it faces, over everything else.
  const float len = std::hypot(forward.x, forward.z);
  // A bus pointing straight up or down has no flat direction, so the arrow falls back to (0, 1).
  const Vector2 f = len > 1e-4f ? Vector2(forward.x / len, forward.z / len) : Vector2(0, 1);
  const Vector2 side{f.y, -f.x};
  // Tip, right corner, tail notch, left corner: for f = (0, 1) these are (0, 20), (14, -13), (0,
  // -7) and (-14, -13). The notch makes the whole shape concave.
  const Vector2 outline[] = {f * 20.0f, f * -13.0f + side * 14.0f, f * -7.0f, f * -13.0f - side * 14.0f};
  const Vector2 arrowLeft[] = {f * 16.0f, f * -10.0f - side * 11.0f, f * -5.0f};
  const Vector2 arrowRight[] = {f * 16.0f, f * -5.0f, f * -10.0f + side * 11.0f};
  // The outline in two halves, each convex.
  const Vector2 outlineLeft[] = {outline[0], outline[3], outline[2]};
  const Vector2 outlineRight[] = {outline[0], outline[2], outline[1]};
  map.AddPolygon(outlineLeft, {0.05f, 0.05f, 0.08f, 0.95f});
  map.AddPolygon(outlineRight, {0.05f, 0.05f, 0.08f, 0.95f});
  map.AddPolygon(arrowLeft, Color::White());
  map.AddPolygon(arrowRight, Color::White());
}
