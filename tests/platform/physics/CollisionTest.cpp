/*
 * Runs small scenes of boxes through fixed steps of 0.02 s and checks who hears which contact,
 * with what speed and normal, and where the bodies end up. Listen attaches a behaviour that
 * appends its callbacks to the fixture's shared log, which Of and Count then filter by listener
 * and kind; it must be attached before the steps whose contacts matter. New parents and shapes
 * take effect in a step, so one is run before their results are read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/Physics.h"

namespace {

using Collisions = PhysicsTest;

// The impact speed follows from the fall: the unit box's underside starts at 1.25 m, so it lands
// at sqrt(2 * 9.81 * 1.25), about 4.95 m/s. The 0.3 tolerance leaves room for the step size, since
// gravity adds about 0.2 m/s per step.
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
  // Relative velocity is the other side's minus one's own: for the falling box 0 - (-4.95), hence
  // upward.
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
  // The nose's front starts at z = -7 and the wall's near face is at -0.5, so at 5 m/s they meet
  // after 1.3 s of the 2 s run, with the bus near z = -3.5. Unstopped it would reach z = 0.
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

// The body a collider belongs to is found through the whole parent chain, not just the direct
// parent, so moving the shelf is enough to change the crate's body.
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
  // Read after the step that detached the crate, so the carried motion is over and exact equality
  // can be asked for.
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
  // Moving 0.05 m per 0.02 s step makes 2.5 m/s. The faces start 2 m apart, so about 40 of the 60
  // moves close the gap and the rest push the crate about 1 m.
  for (int i = 0; i < 60; ++i) {
    pusher.GetTransform().SetPosition(pusher.GetTransform().Position() + Vector3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_EQ(Count("pusher", "hit"), 1);
  EXPECT_GT(crate.GetTransform().Position().x, 0.5f) << "pushed along";
  EXPECT_NEAR(kin.Velocity().x, 2.5f, 0.01f) << "its speed comes from its moves";
}

// Turning the contact response off removes the push of a contact but neither its report nor the
// collider's visibility to casts. The cart's 60 steps at 5 m/s cover 6 m, from x = -3 to 3.
TEST_F(Collisions, ABodyWithoutContactResponseIsPassedThroughYetBothSidesHearTheHitAndCastsFindIt) {
  GameObject& post = Box("post", {0, 0, 0}, {0.6f, 2, 0.6f});
  post.SetTag("Post");
  Body(post, 70, true).SetContactResponse(false);
  Listen(post, "post");
  GameObject& cart = Box("cart", {-3, 0, 0}, {2, 1, 2});
  cart.SetTag("Cart");
  Rigidbody& rb = Body(cart, 1000);
  rb.SetUseGravity(false);
  Listen(cart, "cart");
  Steps(1);
  rb.SetVelocity({5, 0, 0});
  Steps(60);

  EXPECT_NEAR(rb.Velocity().x, 5, 1e-3f) << "nothing slowed it";
  EXPECT_GT(cart.GetTransform().Position().x, 2.5f) << "through the post and out the other side";
  ASSERT_EQ(Count("post", "hit"), 1) << "one contact, begun once however long it lasted";
  ASSERT_EQ(Count("cart", "hit"), 1);
  EXPECT_EQ(Of("post", "hit")[0].other, "Cart/Cart");
  EXPECT_NEAR(Of("post", "hit")[0].collision.relativeVelocity.x, 5, 0.05f) << "the speed it struck with";
  EXPECT_NEAR(Of("cart", "hit")[0].collision.relativeVelocity.x, -5, 0.05f);
  EXPECT_EQ(Count("post", "enter") + Count("cart", "enter"), 0) << "a contact, not a trigger";

  RaycastHit hit;
  // The cart now spans about x 2 to 4, clear of this ray at x = 0, so it cannot be found in the
  // post's place.
  ASSERT_TRUE(Physics::Linecast({0, 5, 0}, {0, -5, 0}, Layers::kAllLayers, &hit)) << "still solid to casts";
  EXPECT_EQ(&hit.collider->GetGameObject(), &post);
  post.GetComponent<Rigidbody>()->SetContactResponse(true);
  // Unhindered, the cart would return to x = -3; blocked, its near face stops at the post's, with
  // its centre at about 0.3 + 1 = 1.3.
  rb.SetVelocity({-5, 0, 0});
  Steps(60);
  EXPECT_GT(cart.GetTransform().Position().x, 0.9f) << "with its response back, the post stops the cart";
}

TEST_F(Collisions, AColliderSpansWhatItsTurnedShapeCoversAlongAnAxis) {
  GameObject& slab = Box("slab", {10, 0, 0}, {2, 1, 4});
  slab.GetTransform().SetRotation(Quaternion::Euler({0, 90, 0}));
  const BoxCollider& box = *slab.GetComponent<BoxCollider>();
  const Collider::Span before = box.SpanAlong({1, 0, 0});
  EXPECT_EQ(before.min, before.max) << "no shape before it is placed: its centre alone";
  Steps(1);
  struct Axis {
    Vector3 axis;
    float min, max;
  };
  const float diagonal = 3.0f / std::sqrt(2.0f);  // half extents 2 along x and 1 along z, turned
  // The quarter turn about y puts the slab's long side along x, so round x = 10 it spans 8 to 12.
  // Along the diagonal the centre projects to 7.07 and the half width is (2 + 1) / sqrt(2) = 2.12,
  // giving 4.95 to 9.19.
  for (const Axis& a : {Axis{{1, 0, 0}, 8, 12}, Axis{{0, 0, 1}, -1, 1}, Axis{{0, -1, 0}, -0.5f, 0.5f},
                        Axis{Vector3{1, 0, 1}.Normalized(), 10 / std::sqrt(2.0f) - diagonal,
                             10 / std::sqrt(2.0f) + diagonal}}) {
    const Collider::Span s = box.SpanAlong(a.axis);
    EXPECT_NEAR(s.min, a.min, 0.06f) << a.axis.x << " " << a.axis.y << " " << a.axis.z;
    EXPECT_NEAR(s.max, a.max, 0.06f) << a.axis.x << " " << a.axis.y << " " << a.axis.z;
  }
}

}  // namespace
