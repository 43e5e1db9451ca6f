/*
 * Forwards a script's routines and delayed calls to the current engine, passing the behaviour
 * itself to say whose they are.
 */
#include "platform/Behaviour.h"

#include "platform/Engine.h"

Behaviour::~Behaviour() = default;

void Behaviour::StartCoroutine(TimedRoutine routine) { Engine::Current().StartRoutine(*this, std::move(routine)); }
void Behaviour::StopAllCoroutines() { Engine::Current().StopRoutines(*this); }
void Behaviour::Invoke(std::string_view method, float delaySeconds) {
  // Copied into a string because the caller's view may not outlive the delay.
  Engine::Current().ScheduleInvoke(*this, std::string(method), delaySeconds);
}
void Behaviour::CancelInvoke() { Engine::Current().CancelInvokes(*this); }
bool Behaviour::CallByName(std::string_view name) {
  (void)name;
  return false;
}
