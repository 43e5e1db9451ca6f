// Small walkable worlds for the navigation tests: a floor with a wall or a hole, and agents.
#pragma once

#include <memory>

#include "platform/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshBuilder.h"
#include "platform/navigation/NavMeshData.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSystem.h"

enum class Blocker { None, Wall, Hole };

// The mesh of the 20 m test floor ends a walker radius (0.25 m by default) in from its edge.
constexpr float kFloorEdge = 9.75f;

// A 20 m square floor at y = 0 round the origin. Wall: a solid box from x = -10 to 6 across
// z = 0, leaving a gap at the +x end. Hole: the middle 8 m square (|x|, |z| < 4) is missing.
inline void AddTestFloor(NavMeshSource& source, Blocker blocker) {
  switch (blocker) {
    case Blocker::None:
      source.AddFloor({0, 0, 0}, 20, 20);
      break;
    case Blocker::Wall:
      source.AddFloor({0, 0, 0}, 20, 20);
      source.AddObstacle({-2, 1, 0}, {16, 2, 0.4f});
      break;
    case Blocker::Hole:
      source.AddFloor({0, 0, -7}, 20, 6);   // z -10..-4
      source.AddFloor({0, 0, 7}, 20, 6);    // z 4..10
      source.AddFloor({-7, 0, 0}, 6, 8);    // x -10..-4
      source.AddFloor({7, 0, 0}, 6, 8);     // x 4..10
      break;
  }
}

inline std::unique_ptr<NavMeshData> BuildTestMesh(Blocker blocker, NavMeshBuilder::Settings settings = {}) {
  GameObject& holder = GameObject::Create("floor");
  NavMeshSource& source = holder.AddComponent<NavMeshSource>();
  AddTestFloor(source, blocker);
  NavMeshBuilder builder(settings);
  builder.AddSource(source);
  Object::Destroy(holder);
  return builder.Build();
}

inline NavMeshAgent& SpawnAgent(Vector3 at, const char* name = "walker") {
  GameObject& o = GameObject::Create(name);
  o.GetTransform().SetPosition(at);
  return o.AddComponent<NavMeshAgent>();
}
