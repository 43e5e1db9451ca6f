/*
 * Keeps the enabled occluders in enabling order, as raw pointers removed again on disabling.
 */
#include "platform/rendering/Occluder.h"

#include <algorithm>

namespace {
std::vector<Occluder*> gEnabled;
}  // namespace

const std::vector<Occluder*>& Occluder::Enabled() { return gEnabled; }

void Occluder::OnEnable() { gEnabled.push_back(this); }

void Occluder::OnDisable() { std::erase(gEnabled, this); }
