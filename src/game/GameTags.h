// Tags the game's scripts react to, and the animator parameters they set.
#pragma once

namespace GameTags {
inline constexpr const char* PlayerCollider = "PlayerCollider";  // the bus's tagged body
inline constexpr const char* Player = "Player";                  // the bus's collision object: breaks props
inline constexpr const char* Vehicle = "Vehicle";                // kills pedestrians at any speed
inline constexpr const char* PlayerCar = "PlayerCar";            // what look-at markers face
inline constexpr const char* Girl = "Girl";                      // passengers
inline constexpr const char* Walk = "Walk";                      // animator: sent to the bus
inline constexpr const char* Walking = "Walking";                // animator: stopped at a standing point
}  // namespace GameTags
