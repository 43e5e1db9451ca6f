// The lists the front end walks each frame: a component is listed while it is enabled on an
// active object, in the order it was enabled, and each kind keeps its own list.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/GameObject.h"
#include "platform/rendering/FillRing.h"
#include "platform/rendering/Occluder.h"

namespace {

class EnabledLists : public EngineTest {};

TEST_F(EnabledLists, AComponentIsListedWhileEnabledOnAnActiveObjectInTheOrderItWasEnabled) {
  FillRing& a = GameObject::Create("A").AddComponent<FillRing>();
  GameObject& bo = GameObject::Create("B");
  FillRing& b = bo.AddComponent<FillRing>();
  Occluder& o = GameObject::Create("Building").AddComponent<Occluder>();
  Frames(1);
  EXPECT_EQ(FillRing::Enabled(), (std::vector<FillRing*>{&a, &b}));
  EXPECT_EQ(Occluder::Enabled(), (std::vector<Occluder*>{&o})) << "each kind its own list";
  a.SetEnabled(false);
  EXPECT_EQ(FillRing::Enabled(), (std::vector<FillRing*>{&b}));
  a.SetEnabled(true);
  EXPECT_EQ(FillRing::Enabled(), (std::vector<FillRing*>{&b, &a})) << "enabled again: listed last";
  bo.SetActive(false);
  EXPECT_EQ(FillRing::Enabled(), (std::vector<FillRing*>{&a})) << "its object made inactive";
  Object::Destroy(a.GetGameObject());
  Frames(1);
  EXPECT_TRUE(FillRing::Enabled().empty()) << "destroyed";
}

}  // namespace
