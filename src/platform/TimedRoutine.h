// TimedRoutine: a C++20 coroutine owned by a behaviour (Behaviour::StartCoroutine).
//   co_await WaitForSeconds{2.0f};   game seconds; does not advance while the time scale is 0
//   co_await WaitForRealSeconds{1};  real seconds, whatever the time scale
//   co_await NextFrame{};            the routine phase of the next frame
//   WaitFor done{operation};  co_await done;     until an AsyncOperation is done
//   WaitUntil ready{predicate}; co_await ready;  until a condition holds, checked once a frame
// Parameters are copied into the routine; never pass references to things that may go.
// WaitFor and WaitUntil own a shared_ptr or a std::function, so they are always named, never
// written as a temporary inside the co_await: GCC 12 destroys such a temporary awaiter twice
// (the shared_ptr then drops one reference too many). The awaiters without members are safe
// as temporaries.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class AsyncOperation;
class Behaviour;

struct RoutineWait {
  enum class Kind { None, GameTime, RealTime, Frame, Operation, Predicate };
  Kind kind = Kind::None;
  double until = 0;           // seconds, for GameTime and RealTime
  std::uint64_t frame = 0;    // resume in a later frame than this one
  std::shared_ptr<AsyncOperation> operation;
  std::function<bool()> predicate;
};

class TimedRoutine {
 public:
  struct promise_type {
    RoutineWait wait;
    TimedRoutine get_return_object() {
      return TimedRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  TimedRoutine(TimedRoutine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  TimedRoutine& operator=(TimedRoutine&& other) noexcept;
  TimedRoutine(const TimedRoutine&) = delete;
  TimedRoutine& operator=(const TimedRoutine&) = delete;
  ~TimedRoutine();

  // Hands the coroutine to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit TimedRoutine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Awaitables. Each sets the wait of the routine it suspends.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitForRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedRoutine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitFor {
  std::shared_ptr<AsyncOperation> operation;
  bool await_ready() const noexcept;
  void await_suspend(TimedRoutine::Handle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(TimedRoutine::Handle h) const;
  void await_resume() const noexcept {}
};
