/*
 * Start tries to build the forest and Update retries until the ground exists; built_ then stops
 * further attempts.
 */
#include "mission/ForestMaker.h"

#include "platform/Engine.h"
#include "platform/Random.h"

// Cells in a row stand 2d apart, and odd rows shift by d to sit between their neighbours. With d =
// 3, cell (1, 0) is at x = 6, z = 0 and cell (1, 1) at x = 9, z = 5.598.
Vector3 ForestMaker::CellPosition(int x, int z, float d) {
  // z mod 2 is 1 for odd rows, negative ones included.
  return {static_cast<float>(2 * x + Mathf::Repeat(z, 2)) * d, 0, static_cast<float>(z) * 1.866f * d};
}

void ForestMaker::Start() { Build(); }

void ForestMaker::Update() {
  // A forest whose ground did not exist yet tries again each frame.
  if (!built_) Build();
}

void ForestMaker::Build() {
  if (!m_treeTemplate.IsSet()) {
    // With no template there is nothing to wait for, so the retries end here.
    built_ = true;
    return;
  }
  GameObject* ground = m_ground.Get();
  if (!ground) return;
  built_ = true;
  const int n = m_amount;
  const float fn = static_cast<float>(n);
  ground->GetTransform().SetLocalScale({10.0f * fn, 1.0f, 5.0f * fn * 1.866f});
  // Both ends are included: an amount of 4 or 5 gives h = 2 and five cells per axis.
  const int h = n / 2;  // toward zero
  const Vector3 origin = GetTransform().Position();
  for (int x = -h; x <= h; ++x) {
    for (int z = -h; z <= h; ++z) {
      // Leaves about half the cells empty.
      if (Random::Range(0.0f, 1.0f) > 0.5f) continue;
      GameObject& tree = Object::Instantiate(m_treeTemplate, origin + CellPosition(x, z, m_radiusDistance),
                                             Quaternion::Identity());
      float s = Random::Range(1.0f, 1.5f);
      tree.GetTransform().SetLocalScale({s, s, s});
      float rx = Random::Range(-10.0f, 10.0f), ry = Random::Range(-180.0f, 180.0f), rz = Random::Range(-10.0f, 10.0f);
      tree.GetTransform().Rotate({rx, ry, rz}, Space::Self);
    }
  }
}
