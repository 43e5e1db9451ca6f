/*
 * Owns a coroutine frame and records what the routine waits for. On co_await, await_suspend writes
 * a kind and its matching field into the promise's wait, then control returns to whoever resumed
 * the routine; nothing here resumes it. A TimedRoutine destroys the frame it still holds, unless
 * Release has handed it over.
 */
#include "platform/TimedRoutine.h"

#include "platform/AsyncOperation.h"
#include "platform/Engine.h"

TimedRoutine& TimedRoutine::operator=(TimedRoutine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    // Emptied so that two objects never destroy the same frame.
    other.handle_ = {};
  }
  return *this;
}

TimedRoutine::~TimedRoutine() {
  if (handle_) handle_.destroy();
}

void WaitForSeconds::await_suspend(TimedRoutine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w.kind = RoutineWait::Kind::GameTime;
  // Stored as an absolute deadline: 2 seconds awaited at game time 10 gives 12.
  w.until = Engine::Current().GameTime() + static_cast<double>(seconds);
}

void WaitForRealSeconds::await_suspend(TimedRoutine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w.kind = RoutineWait::Kind::RealTime;
  w.until = Engine::Current().RealTime() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(TimedRoutine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w.kind = RoutineWait::Kind::Frame;
  w.frame = Engine::Current().FrameCount();
}

// A null or finished operation does not suspend; the routine runs straight on.
bool WaitFor::await_ready() const noexcept { return !operation || operation->IsDone(); }

void WaitFor::await_suspend(TimedRoutine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w.kind = RoutineWait::Kind::Operation;
  // The copied pointer keeps the operation alive during the wait.
  w.operation = operation;
}

void WaitUntil::await_suspend(TimedRoutine::Handle h) const {
  RoutineWait& w = h.promise().wait;
  w.kind = RoutineWait::Kind::Predicate;
  w.predicate = predicate;
}
