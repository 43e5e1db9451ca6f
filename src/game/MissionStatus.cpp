/*
 * Keeps one mission status for the whole program, shared by its writers and readers.
 */
#include "game/MissionStatus.h"

namespace {
MissionStatus gStatus;
}  // namespace

const MissionStatus& MissionStatus::Current() { return gStatus; }
MissionStatus& MissionStatus::Edit() { return gStatus; }
void MissionStatus::Clear() { gStatus = MissionStatus{}; }
