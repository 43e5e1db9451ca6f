/*
 * Holds the one settings object; Reset overwrites it in place, so references stay valid.
 */
#include "platform/rendering/RenderSettings.h"

namespace {
RenderSettings gCurrent;
}  // namespace

RenderSettings& RenderSettings::Current() { return gCurrent; }

void RenderSettings::Reset() { gCurrent = RenderSettings{}; }
