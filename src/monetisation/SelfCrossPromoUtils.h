// Files of the promotion window: "Corvane_SelfCrossPromo.json" and "SelfCrossPromo_<i>.png".
#pragma once

#include "monetisation/PromotionUtils.h"

inline constexpr PromotionNames kSelfCrossPromoNames{"SelfCrossPromo: ", "Corvane_SelfCrossPromo.json",
                                                     "SelfCrossPromo_"};
using SelfCrossPromoUtils = PromotionUtils<kSelfCrossPromoNames>;
