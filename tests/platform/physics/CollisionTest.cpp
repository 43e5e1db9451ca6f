#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {

using Collisions = PhysicsTest;

TEST_F(Collisions, ADroppedBoxHitsTheGroundOnceWithTheImpactSpeed) {
  Listen(Ground(), "ground");
  GameObject& box = Box("box", {0, 1.75f, 0});  // falls 1.25 m
  box.SetTag("Crate");
  Body(box, 10);
  Listen(box, "box");
  Steps(150);  // lands, settles and falls asleep

  const auto boxHits = Of("box", "hit");
  const auto groundHits = Of("ground", "hit");
  ASSERT_EQ(boxHits.size(), 1u) << "resting and sleeping on the ground begins nothing new";
  ASSERT_EQ(groundHits.size(), 1u);
  EXPECT_EQ(boxHits[0].other, "Ground/Ground");
  EXPECT_EQ(groundHits[0].other, "Crate/Crate");
  EXPECT_EQ(boxHits[0].step, groundHits[0].step);

  const Collision& c = boxHits[0].collision;
  EXPECT_EQ(c.rigidbody, nullptr) << "the ground is static";
  EXPECT_NEAR(c.relativeVelocity.Magnitude(), std::sqrt(2 * 9.81f * 1.25f), 0.3f);
  EXPECT_GT(c.relativeVelocity.y, 0) << "the ground comes up at the box";
  EXPECT_GT(c.normal.y, 0.9f) << "from the ground towards the box";
  EXPECT_NEAR(c.point.y, 0, 0.05f);
  EXPECT_EQ(groundHits[0].collision.rigidbody, box.GetComponent<Rigidbody>());
  EXPECT_LT(groundHits[0].collision.normal.y, -0.9f);
  EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f) << "the transform follows the body";
}

TEST_F(Collisions, APartOfABodyNamesBothItselfAndTheBodysObject) {
  // A bus: the chassis object (tagged "Player") carries the body and its box; a child in
  // front, tagged "PlayerCollider", is a second part of the same body.
  GameObject& bus = Box("bus", {0, 1, -10}, {2, 2, 4});
  bus.SetTag("Player");
  Rigidbody& rb = Body(bus, 12000);
  rb.SetUseGravity(false);
  GameObject& nose = Box("nose", {0, 1, -7.5f}, {2, 2, 1});
  nose.SetTag("PlayerCollider");
  nose.GetTransform().SetParent(&bus.GetTransform());
  Listen(bus, "bus");
  Listen(nose, "nose");
  GameObject& wall = Box("wall", {0, 1, 0}, {10, 2, 1});
  wall.SetTag("Wall");
  Listen(wall, "wall");
  Steps(1);
  ASSERT_EQ(nose.GetComponent<BoxCollider>()->AttachedRigidbody(), &rb);
  rb.SetVelocity({0, 0, 5});
  Steps(100);

  const auto wallHits = Of("wall", "hit");
  ASSERT_EQ(wallHits.size(), 1u);
  EXPECT_EQ(wallHits[0].other, "Player/PlayerCollider") << "the body's object, then the part that hit";
  EXPECT_EQ(wallHits[0].collision.gameObject, &bus);
  EXPECT_EQ(wallHits[0].collision.rigidbody, &rb);
  EXPECT_NEAR(wallHits[0].collision.relativeVelocity.z, 5, 0.1f);
  EXPECT_EQ(Count("bus", "hit"), 1) << "the body's object hears its part's contact";
  EXPECT_EQ(Count("nose", "hit"), 1);
  EXPECT_EQ(Of("bus", "hit")[0].other, "Wall/Wall");
  EXPECT_LT(bus.GetTransform().Position().z, -2.4f) << "the part stopped the body at the wall";
}

TEST_F(Collisions, AColliderFollowsItsParentChainWhenItIsMovedUnderOrOutFromUnderABody) {
  GameObject& cart = Box("cart", {0, 3, 0}, {2, 1, 2});
  Rigidbody& body = Body(cart, 10);
  body.SetUseGravity(false);
  GameObject& crate = Box("crate", {5, 3, 0});
  GameObject& shelf = GameObject::Create("shelf");  // no body of its own
  shelf.GetTransform().SetPosition({5, 3, 0});
  crate.GetTransform().SetParent(&shelf.GetTransform());
  Steps(1);
  BoxCollider& crateBox = *crate.GetComponent<BoxCollider>();
  ASSERT_EQ(crateBox.AttachedRigidbody(), nullptr);

  shelf.GetTransform().SetParent(&cart.GetTransform());  // a grandparent gains a body
  Steps(1);
  EXPECT_EQ(crateBox.AttachedRigidbody(), &body);
  body.SetVelocity({0, 0, 2});
  Steps(50);
  EXPECT_NEAR(crate.GetTransform().Position().z, 2, 0.05f) << "carried along as a part of the cart";

  crate.GetTransform().SetParent(nullptr);  // taken off: static where it stands
  Steps(1);
  EXPECT_EQ(crateBox.AttachedRigidbody(), nullptr);
  const Vector3 at = crate.GetTransform().Position();
  Steps(50);
  EXPECT_EQ(crate.GetTransform().Position(), at) << "a static collider stays put";
  EXPECT_NEAR(cart.GetTransform().Position().z, 4, 0.1f) << "while the cart rolls on";
}

TEST_F(Collisions, KinematicBodiesPushMovingOnesButMeetNothingStatic) {
  Ground();
  GameObject& pusher = Box("pusher", {-3, 0.5f, 0});
  Rigidbody& kin = Body(pusher, 100, true);
  Listen(pusher, "pusher");
  GameObject& crate = Box("crate", {0, 0.5f, 0});
  Body(crate, 10);
  Steps(30);
  EXPECT_EQ(Count("pusher", "hit"), 0) << "a kinematic body resting on static ground touches nothing";
  for (int i = 0; i < 60; ++i) {
    pusher.GetTransform().SetPosition(pusher.GetTransform().Position() + Vector3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_EQ(Count("pusher", "hit"), 1);
  EXPECT_GT(crate.GetTransform().Position().x, 0.5f) << "pushed along";
  EXPECT_NEAR(kin.Velocity().x, 2.5f, 0.01f) << "its speed comes from its moves";
}

}  // namespace
