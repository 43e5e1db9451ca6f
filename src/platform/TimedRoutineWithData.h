// A routine another routine can wait for, and the last value it gave: a script (the promotion
// windows, say) starts a step (an icon download, a descriptor update) and waits until it ends.
//
//   auto data = std::make_shared<TimedRoutineWithData<bool>>();
//   StartCoroutine(downloadImage(i, data));   // the routine takes a Ticket made from `data`
//   WaitFor iconDone{data};                    // a named awaiter: see below
//   co_await iconDone;
//   if (!data->result().value_or(false)) ...
//
// The routine holds its Ticket as a parameter, so the wait ends however the routine ends:
// returned, or stopped with its owner (its frame goes, and the ticket with it).
//
// Awaiters that hold a shared_ptr are named, never written as `co_await WaitFor{x}`: GCC 12
// destroys such a temporary awaiter twice, which drops one reference too many and frees the
// awaited operation while it is still in use.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/AsyncOperation.h"

class RoutineRun : public AsyncOperation {
 public:
  class Ticket {
   public:
    Ticket(std::shared_ptr<RoutineRun> run) : run_(std::move(run)) {}  // NOLINT: made from the run
    Ticket(Ticket&& other) noexcept = default;
    Ticket& operator=(Ticket&&) = delete;
    Ticket(const Ticket&) = delete;
    ~Ticket() {
      if (run_) run_->MarkDone();
    }

   protected:
    std::shared_ptr<RoutineRun> run_;
  };
};

template <class T>
class TimedRoutineWithData : public RoutineRun {
 public:
  class Ticket : public RoutineRun::Ticket {
   public:
    Ticket(std::shared_ptr<TimedRoutineWithData> run) : RoutineRun::Ticket(std::move(run)) {}  // NOLINT
    // What the routine gives back; the last value given counts.
    void Give(T value) { static_cast<TimedRoutineWithData&>(*run_).result_ = std::move(value); }
  };

  // The last value the routine gave; empty if it gave none.
  const std::optional<T>& result() const { return result_; }

 private:
  std::optional<T> result_;
};
