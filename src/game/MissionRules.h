// The rules every screen shares about missions: how many there are and what one pays.
#pragma once

namespace MissionRules {

inline constexpr int Count = 15;         // missions on the map, indices 0..14
inline constexpr int Last = Count - 1;   // 14: the newest a player can unlock; it has no next
inline constexpr int Reward = 300;       // XP paid for each completed mission
inline constexpr int FailKills = 3;      // pedestrians run over that fail a mission

}  // namespace MissionRules
