// Lays out a forest once: trees from a template on a hexagonal grid around this object, each
// with a random size and tilt, and scales the ground under them to fit.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Template.h"

class ForestMaker : public Behaviour {
 public:
  Template m_treeTemplate;        // the tree; nothing is made when it is not set
  int m_amount = 4;               // grid size: cells from -amount/2 to amount/2 on each axis
  Handle<GameObject> m_ground;    // the ground object scaled to the forest
  float m_radiusDistance = 3.0f;  // metres between neighbouring trees

  // Where a cell's tree stands, relative to the forest's own position (odd rows shift by d).
  static Vector3 CellPosition(int x, int z, float d);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Build();
  bool built_ = false;
};
