/*
 * Checks how a forest sizes its ground and scatters trees over a grid of cells. Each test gives a
 * ForestMaker a template and a ground, runs a frame so that it can plant, then counts the scene's
 * objects named "tree".
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "mission/ForestMaker.h"
#include "platform/Template.h"

namespace {
Template Tree() {
  return Template("tree", []() -> GameObject& { return GameObject::Create("tree"); });
}
int CountTrees() {
  int n = 0;
  for (const auto& o : Engine::Current().ActiveScene().Objects()) n += o->Name() == "tree" ? 1 : 0;
  return n;
}
}  // namespace

using Forest = EngineTest;

TEST_F(Forest, GroundScaleAndCellPlacementFollowTheGrid) {
  struct Case {
    int amount;
    Vector3 ground;
    int cells;
  };
  // The ground is 10 by 9.33 per unit of amount. Cells per side are 2 * (amount / 2) + 1 in whole
  // numbers, so 4 and 5 both give 5 x 5 = 25.
  const Case cases[] = {{4, {40, 1, 37.32f}, 25}, {5, {50, 1, 46.65f}, 25}, {1, {10, 1, 9.33f}, 1}};
  for (const Case& c : cases) {
    GameObject& ground = GameObject::Create("ground");
    ForestMaker& f = GameObject::Create("forest").AddComponent<ForestMaker>();
    f.m_treeTemplate = Tree();
    f.m_amount = c.amount;
    f.m_ground = ground;
    f.m_radiusDistance = 3;
    Frames(1);
    Vector3 s = ground.GetTransform().LocalScale();
    EXPECT_NEAR(s.x, c.ground.x, 1e-3);
    EXPECT_NEAR(s.z, c.ground.z, 1e-3);
    int trees = CountTrees();
    // Only an upper limit holds, since a cell may stay empty at random.
    EXPECT_LE(trees, c.cells);
    // CountTrees looks at the whole scene, so trees left over would spoil the next case.
    for (const auto& o : engine().ActiveScene().Objects()) {
      if (o->Name() == "tree") Object::Destroy(*o);
    }
    Object::Destroy(f.GetGameObject());
    Object::Destroy(ground);
    Frames(1);
  }
  // Columns are 2 * 3 = 6 apart and odd rows shift by 3, so x is 6 + 3 = 9.
  Vector3 p = ForestMaker::CellPosition(1, 1, 3);
  EXPECT_NEAR(p.x, 9, 1e-4);
  EXPECT_NEAR(p.z, 5.598, 1e-3);
  // In C++ -1 % 2 is -1, so testing the remainder for 1 would miss this row.
  EXPECT_NEAR(ForestMaker::CellPosition(0, -1, 3).x, 3, 1e-4) << "odd negative rows shift too";
}

TEST_F(Forest, AboutHalfTheCellsGetATreeOfRandomSizeAndTilt) {
  GameObject& ground = GameObject::Create("ground");
  ForestMaker& f = GameObject::Create("forest").AddComponent<ForestMaker>();
  f.m_treeTemplate = Tree();
  f.m_amount = 20;  // 21 x 21 cells
  f.m_ground = ground;
  Frames(1);
  int trees = CountTrees();
  // The limits allow 155 to 286 trees around the expected 220.
  EXPECT_GT(trees, 441 * 0.35);
  EXPECT_LT(trees, 441 * 0.65);
  for (const auto& o : engine().ActiveScene().Objects()) {
    if (o->Name() != "tree") continue;
    float s = o->GetTransform().LocalScale().x;
    EXPECT_GE(s, 1.0f);
    EXPECT_LE(s, 1.5f);
    // The dot product of two unit up vectors is the cosine of the tilt, so a larger value means
    // under 15 degrees.
    EXPECT_GT(Vector3::Dot(o->GetTransform().Up(), Vector3::Up()), std::cos(15.0f * Mathf::Deg2Rad));
  }
}

TEST_F(Forest, WaitsForItsGroundAndDoesNothingWithoutATemplate) {
  ForestMaker& f = GameObject::Create("forest").AddComponent<ForestMaker>();
  f.m_treeTemplate = Tree();
  Frames(2);
  EXPECT_EQ(CountTrees(), 0);
  GameObject& ground = GameObject::Create("ground");
  f.m_ground = ground;
  Frames(1);
  EXPECT_NEAR(ground.GetTransform().LocalScale().x, 40, 1e-3);

  GameObject& ground2 = GameObject::Create("ground2");
  ForestMaker& empty = GameObject::Create("forest2").AddComponent<ForestMaker>();
  empty.m_ground = ground2;
  Frames(1);
  EXPECT_EQ(ground2.GetTransform().LocalScale().x, 1.0f);
}
