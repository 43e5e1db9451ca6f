// Files of the more-apps page: "Corvane_MoreApps.json" and "MoreAppIcon_<i>.png".
#pragma once

#include "monetisation/PromotionUtils.h"

inline constexpr PromotionNames kMoreAppsNames{"MoreAppsPage: ", "Corvane_MoreApps.json", "MoreAppIcon_"};
using Utils = PromotionUtils<kMoreAppsNames>;
