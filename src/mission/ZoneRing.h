// The progress ring and zone sound that every zone shares on the gameplay screen.
#pragma once

class Collider;
class GameObject;

namespace ZoneRing {
inline constexpr float kFillStep = 0.007f;  // per stay notification, one a physics step
// True for the bus's tagged body; every zone ignores everything else.
bool IsPlayerBody(const Collider& other);
// Entering: ring shown, empty; sound on.
void Enter();
// Leaving: ring empty and hidden; sound off.
void Exit();
// Shows the ring and adds one step; returns the fill after it.
float Advance();
void Hide();
void StopSound();
// Makes the mission bus's rigid body kinematic (frozen) or dynamic again.
void FreezeBus(bool frozen);
}  // namespace ZoneRing
