/*
 * Keeps a shared list of rings: enabling appends one, disabling removes it, and callers read it
 * through Enabled.
 */
#include "platform/rendering/FillRing.h"

#include <algorithm>

namespace {
std::vector<FillRing*> gEnabled;
}  // namespace

const std::vector<FillRing*>& FillRing::Enabled() { return gEnabled; }

void FillRing::OnEnable() { gEnabled.push_back(this); }

void FillRing::OnDisable() { std::erase(gEnabled, this); }
