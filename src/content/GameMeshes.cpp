/*
 * Generates the game's props, in metres, by adding boxes, cylinders, spheres, cones and quads to a
 * mesh builder and returning the built mesh. Each BeginSubMesh opens the next material slot, so
 * the order of those calls is a contract with whoever supplies the materials. The bus is made of
 * parts that must agree: its body asks the same functions for wheel and door places that callers
 * can use for separate wheels and doors. The functions keep no state between calls.
 */
#include "content/GameMeshes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/rendering/MeshBuilder.h"

namespace GameMeshes {

namespace {
constexpr Vector3 kUp = Vector3::Up();
}  // namespace

// Even wheels are on the left (-x), odd on the right; 0 and 1 are in front (+z), 2 and 3 behind.
// Without a wheelbase the axles are set from the ends, so a 10 m bus has them at z = 2.6 and -2.0,
// off centre. A wheelbase of 5 puts them at 2.5 and -2.5.
Vector3 BusWheelPosition(int wheel, float length, float width, float radius, float wheelbase) {
  assert(wheel >= 0 && wheel < 4 && "a bus has four wheel positions");
  // The tyre's outer wall stands a little proud of the body side.
  const float x = (wheel % 2 == 0 ? -1.0f : 1.0f) * (width * 0.5f - 0.13f);
  // A given wheelbase (the driving model's) centres the axles on the body's middle.
  const float z = wheelbase > 0 ? (wheel < 2 ? 0.5f : -0.5f) * wheelbase
                                : (wheel < 2 ? length * 0.5f - 2.4f : -length * 0.5f + 3.0f);
  return {x, radius, z};
}

// Each entry is the door's middle in z, its bottom, its top and its width. A bus 10 m long and 3 m
// high gets doors at z = 3.4 and 0.4, both from 0.45 to 2.65. The floor and roof numbers repeat
// those in BusBody and must change with them.
std::vector<BusDoorway> BusDoorways(float length, float height) {
  const float floorY = 0.35f, roofY = height - 0.35f, hz = length * 0.5f;
  return {{hz - 1.6f, floorY + 0.1f, roofY, 1.2f}, {0.4f, floorY + 0.1f, roofY, 1.2f}};
}

// Centred on the origin, with its width along z and its thin side along x, so it lies in the plane
// of the bus's side. The frame is the first submesh and the pane the second.
std::shared_ptr<Mesh> BusDoorLeaf(float width, float height) {
  MeshBuilder b("BusDoorLeaf");
  const float frame = 0.07f;
  b.SetColor({0.15f, 0.16f, 0.17f, 1});
  b.AddBox({0, height * 0.5f - frame * 0.5f, 0}, {0.04f, frame, width});
  b.AddBox({0, -height * 0.5f + 0.25f, 0}, {0.04f, 0.5f, width});  // the kick plate
  b.AddBox({0, 0, width * 0.5f - frame * 0.5f}, {0.04f, height, frame});
  b.AddBox({0, 0, -width * 0.5f + frame * 0.5f}, {0.04f, height, frame});
  b.BeginSubMesh();
  // Fills what the frame leaves: for a 2.2 m leaf it runs from -0.6, the top of the kick plate, to
  // 1.03, the underside of the top bar.
  b.AddBox({0, 0.25f - frame * 0.5f, 0}, {0.02f, height - 0.5f - frame, width - 2 * frame});
  return b.Build();
}

std::shared_ptr<Mesh> BusDoorOpening(float width, float height) {
  MeshBuilder b("BusDoorOpening");
  // The lit inside: an open door shows from afar, even on a dark bus.
  b.SetGlow(0.6f);
  b.SetColor({0.95f, 0.86f, 0.62f, 1});
  b.AddBox({0, 0, 0}, {0.02f, height, width});
  return b.Build();
}

std::shared_ptr<Mesh> BusBody(float length, float width, float height, float wheelbase) {
  MeshBuilder b("BusBody");
  const float L = length, W = width, H = height;
  // Paint covers floor to sill and the roof above roofY; the windows, pillars and glass fill the
  // band between.
  const float floorY = 0.35f, sillY = 1.25f, roofY = H - 0.35f;
  const float hz = L * 0.5f;

  // 0 body paint
  b.AddBox({0, (floorY + sillY) * 0.5f, 0}, {W, sillY - floorY, L});
  b.AddBox({0, (roofY + H) * 0.5f, 0}, {W, H - roofY, L});
  // Pillars between the side windows; the doors on the right leave gaps.
  const int bays = std::max(3, static_cast<int>(L / 1.7f));
  // At least three bays keep short buses windowed and the divisor above zero. A 10 m bus gets
  // int(5.88) = 5 bays of 1.92 m, with six pillars from z = -4.8 to 4.8.
  const float bay = (L - 0.4f) / static_cast<float>(bays);
  for (int i = 0; i <= bays; ++i) {
    const float z = -hz + 0.2f + bay * static_cast<float>(i);
    b.AddBox({-W * 0.5f + 0.04f, (sillY + roofY) * 0.5f, z}, {0.08f, roofY - sillY, 0.16f});
    b.AddBox({W * 0.5f - 0.04f, (sillY + roofY) * 0.5f, z}, {0.08f, roofY - sillY, 0.16f});
  }
  // Corner pillars front and back.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) {
      b.AddBox({sx * (W * 0.5f - 0.08f), (sillY + roofY) * 0.5f, sz * (hz - 0.08f)}, {0.16f, roofY - sillY, 0.16f});
    }
  }

  // 1 glass: the window band all round, the windscreen reaching lower, and the doors.
  b.BeginSubMesh();
  // Drawn in 3 cm from the sides, so the pillars, flush with the paint, stand out from the glass.
  b.AddBox({0, (sillY + roofY) * 0.5f, 0}, {W - 0.06f, roofY - sillY, L - 0.06f});
  // Reaches 1 cm past the front of the body; any further back and the paint would hide it.
  b.AddBox({0, (0.8f + sillY) * 0.5f, hz - 0.02f}, {W - 0.3f, sillY - 0.8f, 0.06f});
  for (const BusDoorway& d : BusDoorways(L, H)) {
    // Stands 2 cm out from the side, because the lower part of a door lies over painted body.
    b.AddBox({W * 0.5f + 0.005f, (d.bottom + d.top) * 0.5f, d.z}, {0.03f, d.top - d.bottom, d.width});
  }

  // 2 neon underglow: a glowing strip under the body
  b.BeginSubMesh();
  b.SetGlow(1.0f);
  b.AddBox({0, floorY - 0.05f, 0}, {W - 0.3f, 0.04f, L - 0.8f});

  // 3 trim, coloured per vertex
  b.BeginSubMesh();
  // From here on colours are set per vertex, so a single material serves bumpers, mirrors, lights
  // and the rest.
  b.SetColor({0.12f, 0.12f, 0.13f, 1});
  b.AddBox({0, floorY + 0.15f, hz + 0.06f}, {W + 0.04f, 0.3f, 0.14f});
  b.AddBox({0, floorY + 0.15f, -hz - 0.06f}, {W + 0.04f, 0.3f, 0.14f});
  b.AddBox({0, roofY - 0.25f, hz + 0.02f}, {W - 0.6f, 0.32f, 0.04f});  // sign board
  for (float sx : {-1.0f, 1.0f}) {
    b.AddBox({sx * (W * 0.5f + 0.2f), sillY + 0.5f, hz - 0.1f}, {0.3f, 0.08f, 0.06f});  // mirror arm
    b.AddBox({sx * (W * 0.5f + 0.33f), sillY + 0.3f, hz - 0.1f}, {0.06f, 0.4f, 0.2f});  // mirror
  }
  b.SetColor({1.0f, 0.62f, 0.1f, 1});
  // Comes 1.5 cm further forward than the board behind it, so it isn't buried in it.
  b.AddBox({0, roofY - 0.25f, hz + 0.045f}, {W - 0.8f, 0.2f, 0.02f});  // destination sign text band
  b.SetColor({1.0f, 0.97f, 0.85f, 1});
  for (float sx : {-1.0f, 1.0f}) b.AddBox({sx * (W * 0.5f - 0.3f), floorY + 0.5f, hz + 0.01f}, {0.36f, 0.16f, 0.04f});
  b.SetColor({0.85f, 0.08f, 0.06f, 1});
  for (float sx : {-1.0f, 1.0f}) b.AddBox({sx * (W * 0.5f - 0.25f), floorY + 0.6f, -hz - 0.01f}, {0.26f, 0.3f, 0.04f});
  b.SetColor({0.78f, 0.8f, 0.82f, 1});
  b.AddBox({0, H + 0.15f, -hz * 0.3f}, {W * 0.6f, 0.3f, 2.4f});  // roof air conditioning
  // The dark inside seen through the glass, and the wheel arches round the wheels.
  b.SetColor({0.16f, 0.17f, 0.19f, 1});
  // Smaller than the glass all round, leaving 9 cm at the sides. It belongs to the trim and not to
  // the glass, so it can be opaque behind see-through panes.
  b.AddBox({0, (sillY + roofY) * 0.5f, 0}, {W - 0.24f, roofY - sillY - 0.02f, L - 0.3f});
  for (int w = 0; w < 4; ++w) {
    // Takes the places from the wheels' own function, so the arches follow any wheelbase. The
    // radius only sets the hub's height, which isn't used here.
    const Vector3 hub = BusWheelPosition(w, L, W, 0.5f, wheelbase);
    const float side = hub.x < 0 ? -1.0f : 1.0f;
    b.AddBox({side * (W * 0.5f + 0.004f), (floorY + 1.1f) * 0.5f, hub.z}, {0.01f, 1.1f - floorY, 1.3f});
  }
  return b.Build();
}

// The trunk goes 0.3 m past its nominal height to end inside the crown. The main sphere is
// stretched by 1.05 and lowered by just that much, so its top is exactly at `height`: for 6 m,
// 3.732 + 2.268.
std::shared_ptr<Mesh> Tree(float height) {
  MeshBuilder b("Tree");
  const float trunk = height * 0.4f;
  b.AddCylinder(Vector3::Zero(), {0, trunk + 0.3f, 0}, std::max(0.08f, height * 0.03f), 6);
  b.BeginSubMesh();
  const float crown = height * 0.36f;
  b.AddSphere({0, height - crown * 1.05f, 0}, crown, 4, 7, {1.0f, 1.05f, 1.0f});
  b.AddSphere({crown * 0.45f, height - crown * 1.5f, crown * 0.2f}, crown * 0.6f, 4, 6);
  return b.Build();
}

std::shared_ptr<Mesh> LampPost(float height) {
  MeshBuilder b("LampPost");
  b.AddCylinder(Vector3::Zero(), {0, 0.3f, 0}, 0.14f, 8);
  b.AddCylinder({0, 0.3f, 0}, {0, height, 0}, 0.07f, 8);
  // Arm and lamp head reach out along +z; whoever places the post turns it to light the right
  // side.
  b.AddBox({0, height - 0.05f, 0.6f}, {0.08f, 0.08f, 1.3f});
  b.AddBox({0, height - 0.02f, 1.2f}, {0.34f, 0.12f, 0.6f});
  b.BeginSubMesh();
  b.SetGlow(0.8f);
  b.AddBox({0, height - 0.12f, 1.2f}, {0.28f, 0.04f, 0.5f});
  return b.Build();
}

std::shared_ptr<Mesh> Bin() {
  MeshBuilder b("Bin");
  b.SetColor({0.16f, 0.42f, 0.22f, 1});
  b.AddCylinder(Vector3::Zero(), {0, 0.85f, 0}, 0.28f, 10);
  b.SetColor({0.14f, 0.14f, 0.15f, 1});
  b.AddCylinder({0, 0.85f, 0}, {0, 0.95f, 0}, 0.31f, 10);
  b.AddBox({0, 0.5f, 0.29f}, {0.2f, 0.14f, 0.04f});  // the slot's surround
  return b.Build();
}

std::shared_ptr<Mesh> Chevron(float width) {
  MeshBuilder b("Chevron");
  // Each arm rises 45 degrees from the point to its outer end.
  const float arm = width * 0.5f * 1.41421356f, bar = width * 0.16f;
  for (float turn : {0.0f, 90.0f}) {
    const Quaternion around = Quaternion::Euler({0, turn, 0});
    for (float side : {-1.0f, 1.0f}) {
      // For a width of 2 the arm is 1.41 long and centred at (0.5, 0.5), so it runs from the point
      // at the origin to (1, 1). The second pair, turned 90 degrees, keeps the shape readable from
      // the side.
      const Vector3 centre = around * Vector3{side * width * 0.25f, width * 0.25f, 0};
      b.AddBox(centre, {arm, bar, bar}, around * Quaternion::Euler({0, 0, side * 45.0f}));
    }
  }
  return b.Build();
}

std::shared_ptr<Mesh> TrafficCone(float height) {
  MeshBuilder b("TrafficCone");
  b.SetColor({0.1f, 0.1f, 0.1f, 1});
  b.AddBox({0, 0.02f, 0}, {height * 0.55f, 0.04f, height * 0.55f});
  b.SetColor({1.0f, 0.42f, 0.05f, 1});
  b.AddCone({0, 0.04f, 0}, {0, height, 0}, height * 0.22f, 12);
  b.SetColor({0.95f, 0.95f, 0.95f, 1});
  // The reflective band, a short frustum-shaped sleeve standing just proud of the cone.
  const float y0 = height * 0.45f, y1 = height * 0.6f;
  // The cone narrows evenly from its base at 0.04 to nothing at the tip, so this is its radius at
  // y0 plus 4 mm. At a height of 1 the band goes from about 0.130 to 0.096. The height must be
  // more than 0.04.
  const float r0 = height * 0.22f * (1 - (y0 - 0.04f) / (height - 0.04f)) + 0.004f;
  const float r1 = height * 0.22f * (1 - (y1 - 0.04f) / (height - 0.04f)) + 0.004f;
  for (int i = 0; i < 12; ++i) {
    float a0 = 2 * Mathf::Pi * static_cast<float>(i) / 12, a1 = 2 * Mathf::Pi * static_cast<float>(i + 1) / 12;
    Vector3 p0{std::cos(a0), 0, std::sin(a0)}, p1{std::cos(a1), 0, std::sin(a1)};
    // The sum p0 + p1 points outward through the middle of the facet and gives its facing. Twelve
    // facets match the cone's twelve sides, so the sleeve follows it evenly.
    b.AddQuad(p0 * r0 + Vector3(0, y0, 0), p0 * r1 + Vector3(0, y1, 0), p1 * r1 + Vector3(0, y1, 0),
              p1 * r0 + Vector3(0, y0, 0), p0 + p1);
  }
  return b.Build();
}

std::shared_ptr<Mesh> Fence(float length, float height) {
  MeshBuilder b("Fence");
  // Posts are at most 2 m apart, with one at each end: 8 m takes 5 posts and 7 m also 5, 1.75 m
  // apart. At least two are needed, as the spacing divides by posts - 1.
  const int posts = std::max(2, static_cast<int>(std::ceil(length / 2.0f)) + 1);
  for (int i = 0; i < posts; ++i) {
    float x = -length * 0.5f + length * static_cast<float>(i) / static_cast<float>(posts - 1);
    b.AddBox({x, height * 0.5f, 0}, {0.08f, height, 0.08f});
  }
  b.AddBox({0, height * 0.85f, 0}, {length, 0.08f, 0.05f});
  b.AddBox({0, height * 0.45f, 0}, {length, 0.08f, 0.05f});
  return b.Build();
}

// The back is at -z, where bench and rear pane are, and the front at +z stays open. Frame, roof
// and bench form the first submesh, the panes the second.
std::shared_ptr<Mesh> BusShelter(float width, float depth, float height) {
  MeshBuilder b("BusShelter");
  const float hw = width * 0.5f, hd = depth * 0.5f;
  for (float sx : {-1.0f, 1.0f}) {
    for (float sz : {-1.0f, 1.0f}) b.AddBox({sx * (hw - 0.05f), height * 0.5f, sz * (hd - 0.05f)}, {0.08f, height, 0.08f});
  }
  b.AddBox({0, height + 0.06f, 0.1f}, {width + 0.3f, 0.12f, depth + 0.4f});  // roof
  b.AddBox({0, 0.45f, -hd + 0.3f}, {width - 0.6f, 0.06f, 0.4f});             // bench seat
  for (float sx : {-1.0f, 1.0f}) b.AddBox({sx * (hw - 0.5f), 0.21f, -hd + 0.3f}, {0.06f, 0.42f, 0.3f});
  b.BeginSubMesh();
  b.AddBox({0, height * 0.55f, -hd + 0.05f}, {width - 0.1f, height * 0.8f, 0.03f});  // back pane
  for (float sx : {-1.0f, 1.0f}) b.AddBox({sx * (hw - 0.05f), height * 0.55f, -0.1f}, {0.03f, height * 0.8f, depth - 0.4f});
  return b.Build();
}

// Submeshes are walls, windows and roof, in that order. `floors` divides the height, so zero is
// not allowed.
std::shared_ptr<Mesh> Building(float width, float depth, float height, int floors) {
  assert(floors >= 1 && "a building has at least one floor");
  MeshBuilder b("Building");
  b.AddBox({0, height * 0.5f, 0}, {width, height, depth});
  b.BeginSubMesh();
  const float storey = height / static_cast<float>(floors);
  const float winH = storey * 0.5f;
  // One side's windows: columns about every 3 m along `span`, on the face at `offset`.
  auto side = [&](float span, Vector3 along, Vector3 outward, float offset) {
    // A 14 m wall gets 4 columns 3.5 m apart with windows of 1.6 m; a wall under 3 m still gets
    // one column, its window narrowed to 0.6 of the span.
    const int cols = std::max(1, static_cast<int>(span / 3.0f));
    const float pitch = span / static_cast<float>(cols);
    const float winW = std::min(1.6f, pitch * 0.6f);
    for (int f = 0; f < floors; ++f) {
      // The ground floor's windows sit a little lower, like shop fronts.
      const float y0 = storey * static_cast<float>(f) + storey * (f == 0 ? 0.15f : 0.3f);
      const float h = f == 0 ? storey * 0.65f : winH;
      for (int c = 0; c < cols; ++c) {
        const float t = -span * 0.5f + pitch * (static_cast<float>(c) + 0.5f);
        // Lifted 2 cm off the wall, since a window in the wall's own plane would flicker.
        Vector3 mid = outward * (offset + 0.02f) + along * t;
        Vector3 l = mid - along * (winW * 0.5f), r = mid + along * (winW * 0.5f);
        // The same corner order winds opposite ways on opposite walls, so `outward` is passed to
        // say which way the window faces.
        b.AddQuad(l + kUp * y0, l + kUp * (y0 + h), r + kUp * (y0 + h), r + kUp * y0, outward);
      }
    }
  };
  side(width, Vector3::Right(), Vector3::Forward(), depth * 0.5f);
  side(width, Vector3::Right(), -Vector3::Forward(), depth * 0.5f);
  side(depth, Vector3::Forward(), Vector3::Right(), width * 0.5f);
  side(depth, Vector3::Forward(), -Vector3::Right(), width * 0.5f);
  b.BeginSubMesh();
  b.AddBox({0, height + 0.15f, 0}, {width + 0.3f, 0.3f, depth + 0.3f});
  // A box on the roof, at most 3 m a side and less on small buildings. Its bottom, at height +
  // 0.3, rests on the top of the slab above.
  b.AddBox({width * 0.2f, height + 0.9f, -depth * 0.15f}, {std::min(3.0f, width * 0.3f), 1.2f, std::min(3.0f, depth * 0.3f)});
  return b.Build();
}

}  // namespace GameMeshes
