// The game's own meshes, made by code: the bus body, the street's furniture, the buildings.
// Generic shapes (boxes, cylinders, rings, wheels, figures) are the engine's MeshFactory.
#pragma once

#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/rendering/Mesh.h"

namespace GameMeshes {

// ---- the bus ----
// A city bus body, nose toward +z, doors on the right (+x), without wheels. Slots: 0 body
// paint, 1 glass, 2 neon underglow, 3 trim (bumpers, lamps, sign; coloured per vertex).
std::shared_ptr<Mesh> BusBody(float length = 12.0f, float width = 2.55f, float height = 3.1f, float wheelbase = 0);
// Where the bus body's wheels go: hub centres for a body of the same size (front left,
// front right, rear left, rear right).
Vector3 BusWheelPosition(int wheel, float length = 12.0f, float width = 2.55f, float radius = 0.5f, float wheelbase = 0);

// The doors on the right of a bus body of that length and height: the middle of each doorway
// along z, and its height span (the leaves reach from floor to roof).
struct BusDoorway {
  float z;
  float bottom, top;
  float width;  // along z
};
std::vector<BusDoorway> BusDoorways(float length = 12.0f, float height = 3.1f);
// One leaf of a door (half a doorway): its frame and window, standing in the x = 0 plane, its
// middle at the origin. Slots: 0 trim (the frame, coloured per vertex), 1 glass.
std::shared_ptr<Mesh> BusDoorLeaf(float width, float height);
// The lit inside seen through an open doorway. Slot: 0 trim (coloured per vertex).
std::shared_ptr<Mesh> BusDoorOpening(float width, float height);

// ---- the street ----
// Slots: 0 trunk, 1 leaves.
std::shared_ptr<Mesh> Tree(float height = 5.0f);
// A post with an arm toward +z. Slots: 0 post, 1 lamp.
std::shared_ptr<Mesh> LampPost(float height = 6.0f);
// A litter bin, coloured per vertex.
std::shared_ptr<Mesh> Bin();
// A traffic cone on a square foot, coloured per vertex.
std::shared_ptr<Mesh> TrafficCone(float height = 0.7f);
// Posts and two rails along x, centred on the origin.
std::shared_ptr<Mesh> Fence(float length = 4.0f, float height = 1.1f);
// A shelter open toward +z, with a bench. Slots: 0 frame, 1 glass.
std::shared_ptr<Mesh> BusShelter(float width = 4.0f, float depth = 1.6f, float height = 2.6f);
// The beacon's marker: two V-shaped bars crossed, pointing down at the origin, `width` across
// and as tall as half that, so it reads as an arrow from any side.
std::shared_ptr<Mesh> Chevron(float width = 3.0f);
// A block of `floors` storeys with rows of windows on every side. [floors >= 1]
// Slots: 0 walls, 1 windows, 2 roof.
std::shared_ptr<Mesh> Building(float width, float depth, float height, int floors);

}  // namespace GameMeshes
