// Files of the promotion tile: "Corvane_NativeAds.json" and "NativeAds_<i>.png".
#pragma once

#include "monetisation/PromotionUtils.h"

inline constexpr PromotionNames kNativeAdsNames{"NativeAds: ", "Corvane_NativeAds.json", "NativeAds_"};
using NativeAdsUtils = PromotionUtils<kNativeAdsNames>;
