// What stands still is drawn merged: per square of the ground and per look, in world space,
// colours baked in; whatever moves, changes or hides is drawn on its own again at once.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshFactory.h"
#include "platform/rendering/MeshRenderer.h"
#include "render/logic/StaticBatcher.h"

namespace {

class Batching : public EngineTest {
 protected:
  MeshRenderer& Thing(const std::string& name, Vector3 at, std::shared_ptr<Material> m,
                      std::shared_ptr<const Mesh> mesh = MeshFactory::Box()) {
    GameObject& o = GameObject::Create(name);
    o.GetTransform().SetPosition(at);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(std::move(mesh));
    r.SetSharedMaterial(std::move(m));
    return r;
  }
  static std::shared_ptr<Material> Paint(Color c, float gloss = 0.2f) {
    auto m = std::make_shared<Material>("Paint", c);
    m->SetFloat("_Glossiness", gloss);
    return m;
  }
  // Frames of the game, each followed by the batcher's look, as the front end runs them.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      batcher.Update();
    }
  }
  // Enough frames for everything still to be merged.
  void Settle() { Run(StaticBatcher::kStillFrames + 10); }
  int Triangles() const {
    int n = 0;
    for (const auto& b : batcher.Batches()) n += b.mesh->TriangleCount();
    return n;
  }
  StaticBatcher batcher;
};

}  // namespace

TEST_F(Batching, StillThingsAreMergedPerSquareAndLookWithTheirColoursBakedIn) {
  const auto red = Paint({1, 0, 0, 1}), blue = Paint({0, 0, 1, 1}), shiny = Paint({1, 1, 1, 1}, 0.9f);
  MeshRenderer& a = Thing("A", {1, 0, 1}, red);
  MeshRenderer& b = Thing("B", {5, 2, 3}, blue);          // same square, same look apart from colour
  MeshRenderer& c = Thing("C", {8, 0, 2}, shiny);         // same square, glossier
  MeshRenderer& far = Thing("Far", {200, 0, 1}, red);     // another square
  MeshRenderer& glass = Thing("Glass", {2, 0, 2}, Paint({1, 1, 1, 0.5f}));

  Run(StaticBatcher::kStillFrames);
  EXPECT_TRUE(batcher.Batches().empty()) << "nothing is merged before it has stood still a while";
  EXPECT_FALSE(batcher.Covers(a));
  Settle();
  for (const MeshRenderer* r : {&a, &b, &c, &far}) EXPECT_TRUE(batcher.Covers(*r)) << r->GetGameObject().Name();
  EXPECT_FALSE(batcher.Covers(glass)) << "see-through things are drawn far to near, never merged";
  ASSERT_EQ(batcher.Batches().size(), 3u) << "one per look in the near square, one in the far one";
  EXPECT_EQ(Triangles(), 4 * 12) << "every triangle of the four boxes, once";

  // The red and blue boxes share a mesh; their colours are in its vertices, in world space.
  const StaticBatcher::Batch* plain = nullptr;
  for (const auto& batch : batcher.Batches()) {
    if (batch.look.gloss < 0.5f && batch.mesh->bounds.Contains({5, 2, 3})) plain = &batch;
  }
  ASSERT_NE(plain, nullptr);
  int reds = 0, blues = 0;
  for (const Color& col : plain->mesh->colors) {
    reds += col == Color(1, 0, 0, 1);
    blues += col == Color(0, 0, 1, 1);
  }
  const int boxVertices = static_cast<int>(MeshFactory::Box()->vertices.size());
  EXPECT_EQ(reds, boxVertices);
  EXPECT_EQ(blues, boxVertices);
  EXPECT_TRUE(plain->mesh->bounds.Contains({0.5f, -0.5f, 0.5f})) << "a's far corner, in world space";
  EXPECT_TRUE(plain->mesh->bounds.Contains({5.5f, 2.5f, 3.5f}));
  EXPECT_EQ(batcher.MergedCount(), 4);

  // Once on the GPU the batches let go of their geometry but still say what to draw.
  const Bounds before = plain->mesh->bounds;
  const int trianglesBefore = plain->mesh->TriangleCount();
  batcher.DropGeometry();
  EXPECT_TRUE(plain->mesh->vertices.empty() && plain->mesh->indices.empty());
  EXPECT_EQ(plain->mesh->GetSubMesh(0).indexCount, static_cast<std::uint32_t>(trianglesBefore * 3));
  EXPECT_EQ(plain->mesh->bounds.center, before.center);
  EXPECT_EQ(plain->mesh->bounds.extents, before.extents);
}

TEST_F(Batching, AnythingThatChangesBreaksItsSquareUpAtOnceAndOnlyWhatMovedStaysOut) {
  struct Case {
    const char* what;
    void (*change)(MeshRenderer& r);
    bool comesBack;  // merged again once it stands still
  };
  const Case cases[] = {
      {"moved", [](MeshRenderer& r) { r.GetTransform().SetPosition({3, 0, 3}); }, false},
      {"repainted", [](MeshRenderer& r) { r.GetMaterial().SetColor({0, 1, 0, 1}); }, false},
      {"hidden", [](MeshRenderer& r) { r.SetVisible(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MeshRenderer& moving = Thing("Moving", {1, 0, 1}, Paint({1, 0, 0, 1}));
    MeshRenderer& other = Thing("Other", {4, 0, 4}, Paint({1, 0, 0, 1}));
    Settle();
    ASSERT_TRUE(batcher.Covers(moving) && batcher.Covers(other));

    c.change(moving);
    Run(1);
    EXPECT_FALSE(batcher.Covers(moving)) << "drawn on its own, where it is now";
    EXPECT_EQ(Triangles(), 12) << "its square merged again without it: no stale copy is drawn";

    Settle();
    EXPECT_TRUE(batcher.Covers(other));
    EXPECT_EQ(batcher.Covers(moving), c.comesBack) << "what changed once is not merged again";
    EXPECT_EQ(Triangles(), 12);
    Object::Destroy(moving.GetGameObject());
    Object::Destroy(other.GetGameObject());
    Run(1);
  }

  MeshRenderer& doomed = Thing("Doomed", {1, 0, 1}, Paint({1, 0, 0, 1}));
  MeshRenderer& stays = Thing("Stays", {4, 0, 4}, Paint({1, 0, 0, 1}));
  Settle();
  ASSERT_TRUE(batcher.Covers(stays));
  ASSERT_EQ(Triangles(), 24);
  Object::Destroy(doomed.GetGameObject());
  Run(1);
  EXPECT_EQ(Triangles(), 12) << "a destroyed member leaves its square's batch at once";
  EXPECT_TRUE(batcher.Covers(stays));
}

TEST_F(Batching, AMirroredThingKeepsItsFacesTheRightWayOut) {
  MeshRenderer& plain = Thing("Plain", {1, 0, 1}, Paint({1, 0, 0, 1}), MeshFactory::Plane(1, 1));
  MeshRenderer& mirrored = Thing("Mirrored", {100, 0, 1}, Paint({1, 0, 0, 1}), MeshFactory::Plane(1, 1));
  mirrored.GetTransform().SetLocalScale({-1, 1, 1});
  Settle();
  ASSERT_TRUE(batcher.Covers(plain) && batcher.Covers(mirrored));
  for (const auto& batch : batcher.Batches()) {
    const Mesh& m = *batch.mesh;
    ASSERT_EQ(m.TriangleCount(), 2);
    for (int t = 0; t < 2; ++t) {
      const Vector3 a = m.vertices[m.indices[t * 3]], b = m.vertices[m.indices[t * 3 + 1]], c = m.vertices[m.indices[t * 3 + 2]];
      // Clockwise seen from above (+y) is what faces up in this engine's winding.
      EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0) << "triangle " << t << " at x " << a.x;
      EXPECT_NEAR(m.normals[m.indices[t * 3]].y, 1.0f, 1e-5f);
    }
  }
}
