// The generated meshes: well formed, faces wound and lit from the outside, the sizes asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "content/GameMeshes.h"
#include "platform/rendering/MeshBuilder.h"
#include "platform/rendering/MeshFactory.h"

namespace {

// One row of the table below. The mesh is made through a callable, so it is built inside the test,
// under its trace name, and not during static initialisation.
struct Shape {
  std::string name;
  std::function<std::shared_ptr<Mesh>()> make;
  // A 0 on y together with a size on x is a claim too: the shape must be flat, as for the plane's
  // {10, 0, 6}.
  Vector3 size;     // expected bounds size, metres (0: not checked on that axis)
  int subMeshes;
  bool convex;      // every face looks away from the centre of the bounds
};

// Sizes follow from the arguments: a limb of radius 0.06 is 0.12 wide, and half a ring of outer
// radius 3 spans 0 to 3 on x but -3 to 3 on z.
const Shape kShapes[] = {
    {"box", [] { return MeshFactory::Box({2, 3, 4}); }, {2, 3, 4}, 1, true},
    {"plane", [] { return MeshFactory::Plane(10, 6); }, {10, 0, 6}, 1, false},
    {"grid", [] { return MeshFactory::QuadGrid(40, 20, 8, 4); }, {40, 0, 20}, 1, false},
    {"cylinder", [] { return MeshFactory::Cylinder(0.5f, 2, 12); }, {1, 2, 1}, 1, true},
    {"cone", [] { return MeshFactory::Cone(1, 3, 12); }, {2, 3, 2}, 1, true},
    {"sphere", [] { return MeshFactory::Sphere(1.5f, 8, 12); }, {3, 3, 3}, 1, true},
    {"capsule", [] { return MeshFactory::Capsule(0.5f, 2, 12); }, {1, 2, 1}, 1, true},
    {"ring", [] { return MeshFactory::Ring(2, 3, 24); }, {6, 0, 6}, 1, false},
    {"half ring arc", [] { return MeshFactory::RingArc(2, 3, 0.5f, 24); }, {3, 0, 6}, 1, false},
    {"wheel", [] { return MeshFactory::Wheel(0.5f, 0.35f, 16); }, {0, 1, 1}, 2, false},
    {"bus body", [] { return GameMeshes::BusBody(12, 2.55f, 3.1f); }, {0, 0, 0}, 4, false},
    {"tree", [] { return GameMeshes::Tree(5); }, {0, 5, 0}, 2, false},
    {"lamp post", [] { return GameMeshes::LampPost(6); }, {0, 0, 0}, 2, false},
    {"bin", [] { return GameMeshes::Bin(); }, {0, 0.95f, 0}, 1, false},
    {"traffic cone", [] { return GameMeshes::TrafficCone(0.7f); }, {0, 0.7f, 0}, 1, false},
    {"fence", [] { return GameMeshes::Fence(4, 1.1f); }, {0, 1.1f, 0}, 1, false},
    {"shelter", [] { return GameMeshes::BusShelter(4, 1.6f, 2.6f); }, {0, 0, 0}, 2, false},
    {"building", [] { return GameMeshes::Building(12, 10, 18, 6); }, {0, 0, 0}, 3, false},
    {"head", [] { return MeshFactory::Head(0.12f); }, {0, 0.24f, 0}, 1, true},
    {"torso", [] { return MeshFactory::Torso(0.4f, 0.6f, 0.22f); }, {0.4f, 0.6f, 0}, 1, false},
    {"limb", [] { return MeshFactory::Limb(0.4f, 0.06f); }, {0.12f, 0.4f, 0.12f}, 1, true},
};

}  // namespace

// The order of checks matters. Validity is asserted first because the later loops use the indices
// unchecked and step by three; the triangle count is asserted because an empty mesh would pass
// those loops without testing anything.
TEST(MeshFactoryShapes, EveryShapeIsWellFormedAndLitFromOutside) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.name);
    std::shared_ptr<Mesh> m = s.make();
    std::string error;
    ASSERT_TRUE(m->IsValid(error)) << error;
    ASSERT_GT(m->TriangleCount(), 0);
    EXPECT_EQ(m->SubMeshCount(), s.subMeshes);
    int covered = 0;
    for (int i = 0; i < m->SubMeshCount(); ++i) {
      EXPECT_GT(m->GetSubMesh(i).indexCount, 0u) << "slot " << i << " is empty";
      covered += static_cast<int>(m->GetSubMesh(i).indexCount);
    }
    EXPECT_EQ(covered, static_cast<int>(m->indices.size())) << "the slots cover every triangle once";

    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const Vector3 a = m->vertices[m->indices[t]], b = m->vertices[m->indices[t + 1]],
                    c = m->vertices[m->indices[t + 2]];
      // For corners (0,0,0), (0,0,1), (1,0,0) the cross product is (0,1,0): clockwise seen from
      // above, facing up.
      const Vector3 wound = Vector3::Cross(b - a, c - a).Normalized();
      // Only the first corner's normal is read. The 0.999 limit below allows under 3 degrees of
      // difference, so faces must be flat shaded: a smoothed normal on a 12-sided cylinder would
      // be 15 degrees off, a dot of about 0.97.
      const Vector3 n = m->normals[m->indices[t]];
      // The dot product is a cosine only if the normal has unit length.
      ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f) << "triangle " << t / 3;
      // Clockwise seen from the front: the winding's normal is the stored one.
      ASSERT_GT(Vector3::Dot(wound, n), 0.999f) << "triangle " << t / 3 << " is wound against its normal";
      if (s.convex) {
        // The triangle's middle, seen from the centre of the bounds, must lie on the side its
        // normal points to. The small negative limit absorbs rounding.
        const Vector3 centre = (a + b + c) / 3.0f;
        ASSERT_GE(Vector3::Dot(n, centre - m->bounds.center), -1e-4f) << "triangle " << t / 3 << " faces inward";
      }
    }
    // This catches bounds that are too small; the size check after it catches bounds that are too
    // large.
    for (const Vector3& v : m->vertices) ASSERT_TRUE(m->bounds.Contains(v));
    const Vector3 size = m->bounds.Size();
    const float axes[3][2] = {{size.x, s.size.x}, {size.y, s.size.y}, {size.z, s.size.z}};
    for (const auto& axis : axes) {
      if (axis[1] > 0) {
        EXPECT_NEAR(axis[0], axis[1], 0.02f);
      }
    }
    if (s.size.y == 0 && s.size.x > 0) {
      EXPECT_NEAR(size.y, 0.0f, 1e-5f) << "flat shapes are flat";
    }
  }
}

TEST(MeshFactoryShapes, TheBusStandsOnItsWheelsNoseForward) {
  auto body = GameMeshes::BusBody(12, 2.55f, 3.1f);
  EXPECT_GT(body->bounds.Min().y, 0.2f) << "the body rides above the road on its wheels";
  EXPECT_NEAR(body->bounds.Max().y, 3.1f + 0.3f, 0.05f) << "the roof unit sits on top";
  // The wheel positions take only an index, not the body's dimensions, so a change to the body's
  // shape can part the two. The checks below tie them together.
  const Vector3 fl = GameMeshes::BusWheelPosition(0), fr = GameMeshes::BusWheelPosition(1),
                rl = GameMeshes::BusWheelPosition(2);
  EXPECT_LT(fl.x, 0);
  EXPECT_GT(fr.x, 0);
  EXPECT_GT(fl.z, rl.z) << "front wheels are toward +z";
  EXPECT_FLOAT_EQ(fl.y, 0.5f) << "a wheel's hub is a radius above the road";
  // The front wheels sit under the body, not in front of it.
  EXPECT_LT(fl.z + 0.5f, body->bounds.Max().z);
}

// The origin is the pivot when a part is rotated, so a limb must reach from 0 down to -0.45 to
// swing from its joint, and a torso must start at 0 to turn at the hips.
TEST(MeshFactoryShapes, LimbsHangFromTheirJointAndTorsosStandOnTheHips) {
  auto limb = MeshFactory::Limb(0.45f, 0.07f);
  EXPECT_NEAR(limb->bounds.Max().y, 0.0f, 1e-4f);
  EXPECT_NEAR(limb->bounds.Min().y, -0.45f, 1e-4f);
  auto torso = MeshFactory::Torso(0.4f, 0.6f, 0.22f);
  EXPECT_NEAR(torso->bounds.Min().y, 0.0f, 1e-4f);
}

// Each case spoils one thing in a fresh box that has just passed, so the refusal can come only
// from that change. The reason is matched as part of the message, which leaves the rest of the
// wording free.
TEST(MeshChecks, AMeshFromBadDataIsRefusedWithTheReason) {
  struct Case {
    std::string name;
    std::function<void(Mesh&)> spoil;
    std::string reason;
  };
  const Case cases[] = {
      {"index past the vertices", [](Mesh& m) { m.indices[4] = 999; }, "index 4 is 999"},
      {"missing normal", [](Mesh& m) { m.normals.pop_back(); }, "normals"},
      {"odd colour count", [](Mesh& m) { m.colors.assign(3, Color::White()); }, "colours"},
      {"broken triangle", [](Mesh& m) { m.indices.pop_back(); }, "not whole triangles"},
      {"sub-mesh past the end", [](Mesh& m) { m.subMeshes = {{0, 6}, {6, 600}}; }, "sub-mesh 1"},
      {"sub-mesh of part of a triangle", [](Mesh& m) { m.subMeshes = {{0, 4}}; }, "sub-mesh 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = MeshFactory::Box();
    std::string error;
    ASSERT_TRUE(m->IsValid(error));
    c.spoil(*m);
    EXPECT_FALSE(m->IsValid(error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find("Box"), std::string::npos) << "the error names the mesh: " << error;
  }
}

// The first slot is open from the start, so two calls to BeginSubMesh give three slots.
TEST(MeshChecks, BuilderSlotsSplitTheTrianglesInOrder) {
  MeshBuilder b("Slots");
  b.AddBox(Vector3::Zero(), Vector3::One());
  b.BeginSubMesh();
  b.BeginSubMesh();  // an empty slot stays a slot
  // The last argument is the hint for the facing side. These corners wind to (0,0,-1), against the
  // hint (0,0,1), so the builder has to reverse them.
  b.AddTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
  b.AddTriangle({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});  // zero area: dropped
  auto m = b.Build();
  ASSERT_EQ(m->SubMeshCount(), 3);
  EXPECT_EQ(m->GetSubMesh(0).indexCount, 36u);
  EXPECT_EQ(m->GetSubMesh(1).indexCount, 0u);
  // A box is 12 triangles, 36 indices. The empty slot takes no room, so the third starts where the
  // first ended.
  EXPECT_EQ(m->GetSubMesh(2).indexStart, 36u);
  EXPECT_EQ(m->GetSubMesh(2).indexCount, 3u);
  EXPECT_TRUE(m->colors.empty()) << "an all-white mesh keeps no colours";
  // Normals are stored per vertex, so 36 reaches the triangle because the box brings three
  // vertices for each of its 12 triangles.
  EXPECT_EQ(m->normals[36], Vector3(0, 0, 1)) << "the triangle was turned to face the hint";
}

// Segments are counted up to the fill, but the last one ends at the exact angle. At 0.01 the arc
// covers 0.48 of a segment, giving one segment of two triangles ending at 3.6 degrees: x reaches 3
// * sin 3.6 = 0.19 and z falls to 2 * cos 3.6, about 2. Rounding up to a full 7.5 degrees would
// put x at 0.39.
TEST(MeshFactoryShapes, AProgressArcRunsClockwiseFromStraightAheadAsFarAsItsFill) {
  struct Case {
    float fraction;
    int triangles;  // two a segment of the 48 to a turn
    float minX, maxX, minZ;
  };
  const Case cases[] = {
      {0.0f, 0, 0, 0, 0},
      {0.25f, 24, 0, 3, 0},      // ahead to the right: x and z never negative
      {0.5f, 48, 0, 3, -3},      // ahead, right, behind: all on the right
      {1.0f, 96, -3, 3, -3},
      {1.7f, 96, -3, 3, -3},     // clamped to a whole turn
      {0.01f, 2, 0, 0.19f, 1.99f},  // under a segment: still drawn, as far as it goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    const auto m = MeshFactory::RingArc(2, 3, c.fraction, 48);
    ASSERT_EQ(m->TriangleCount(), c.triangles);
    // An arc without triangles has no extent to compare.
    if (c.triangles == 0) continue;
    EXPECT_NEAR(m->bounds.Min().x, c.minX, 0.02f);
    EXPECT_NEAR(m->bounds.Max().x, c.maxX, 0.02f);
    EXPECT_NEAR(m->bounds.Min().z, c.minZ, 0.02f);
    for (const Vector3& n : m->normals) EXPECT_NEAR(n.y, 1.0f, 1e-5f) << "faces up";
  }
}

// Glow is kept per sub-mesh, so a glowing part needs a slot of its own.
TEST(MeshChecks, GlowMarksItsOwnSubMeshOnly) {
  const auto bus = GameMeshes::BusBody();
  EXPECT_FLOAT_EQ(bus->GetSubMesh(0).glow, 0) << "paint";
  EXPECT_FLOAT_EQ(bus->GetSubMesh(1).glow, 0) << "glass";
  EXPECT_FLOAT_EQ(bus->GetSubMesh(2).glow, 1) << "the underglow glows";
  EXPECT_FLOAT_EQ(bus->GetSubMesh(3).glow, 0) << "trim";
  MeshBuilder b("Lamp");
  // Setting the glow before any geometry must not leave an empty slot in front, hence the single
  // sub-mesh expected below.
  b.SetGlow(2.0f);  // clamped
  b.AddBox(Vector3::Zero(), Vector3::One());
  const auto lamp = b.Build();
  ASSERT_EQ(lamp->SubMeshCount(), 1);
  EXPECT_FLOAT_EQ(lamp->GetSubMesh(0).glow, 1.0f) << "a glowing first slot makes its own sub-mesh";
  EXPECT_EQ(lamp->GetSubMesh(0).indexCount, lamp->indices.size());
  MeshBuilder again("Plain");
  again.AddBox(Vector3::Zero(), Vector3::One());
  EXPECT_FLOAT_EQ(again.Build()->GetSubMesh(0).glow, 0) << "the builder forgets the glow of the mesh before";
}
