// The names of the buttons that more than one part of the game knows: the scene builders give
// them, the autopilot and the keyboard's focus find them by name.
#pragma once

#include <string>

namespace ButtonNames {
// ---- main menu ----
inline constexpr const char* PrivacyPolicyAccept = "PrivacyPolicyAccept";
inline constexpr const char* RateUsLater = "RateUsLater";
inline constexpr const char* Play = "PlayButton";  // the main menu's and the mission map's
// ---- garage ----
inline constexpr const char* PreviousBus = "LeftBtn";
inline constexpr const char* NextBus = "RightBtn";
inline constexpr const char* Buy = "buyBtn";
inline constexpr const char* Select = "selectbtn";
// ---- mission map ----
inline constexpr const char* NextPage = "NextLevelsButton";
inline constexpr const char* PreviousPage = "PrevLevelsButton";
// The map's button of mission `index` (0-based): "Mission1" for mission 0.
inline std::string Mission(int index) { return "Mission" + std::to_string(index + 1); }
// ---- the ways out of a dialog or a screen, which Esc and the pad's B press ----
inline constexpr const char* HouseAdvertClose = "HouseAdvertClose";
inline constexpr const char* MoreAppsClose = "MoreAppsClose";
inline constexpr const char* PromoOk = "PromoOkButton";
inline constexpr const char* AdvertisementReject = "AdvertisementReject";
inline constexpr const char* CancelPaint = "CancelPaint";
inline constexpr const char* Back = "BackButton";
// ---- the driving screens' pause (a mission's and the free drive's) ----
inline constexpr const char* Pause = "PauseButton";
inline constexpr const char* PauseContinue = "PauseContinue";
inline constexpr const char* PauseResetBus = "PauseResetBus";
// ---- a mission ----
inline constexpr const char* BriefingOk = "BriefingOk";
inline constexpr const char* CompleteGarage = "CompleteGarage";
}  // namespace ButtonNames
