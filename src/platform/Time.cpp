/*
 * Keeps no state of its own: each call reads or sets the clock of whichever engine is current at
 * that moment, so values belong to that engine and not to the process.
 */
#include "platform/Time.h"

#include "platform/Engine.h"

float Time::DeltaTime() { return Engine::Current().DeltaTime(); }
float Time::UnscaledDeltaTime() { return Engine::Current().UnscaledDeltaTime(); }
float Time::FixedDeltaTime() { return Engine::Current().FixedStep(); }
double Time::GameTime() { return Engine::Current().GameTime(); }
double Time::RealtimeSinceStartup() { return Engine::Current().RealTime(); }
float Time::TimeScale() { return Engine::Current().TimeScale(); }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
void Time::SetHeld(bool held) { Engine::Current().SetHeld(held); }
bool Time::IsHeld() { return Engine::Current().IsHeld(); }
std::uint64_t Time::FrameCount() { return Engine::Current().FrameCount(); }
