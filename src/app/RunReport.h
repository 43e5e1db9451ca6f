// What the autopilot tells of its run: one "autoplay: ..." line per event as it happens, the
// tally (missions completed of the target, XP spent on buses), how it ended (finished, or
// failed and why), when it last made progress, and the run's last line.
#pragma once

#include <iosfwd>
#include <string>

class RunReport {
 public:
  // A run that ends once `target` missions are completed; lines go to `out`.
  RunReport(int target, std::ostream& out);

  // One event line: "autoplay: " and `what`.
  void Line(const std::string& what);
  // The same about mission `mission`: "autoplay: mission M " and `what`.
  void MissionLine(int mission, const std::string& what);

  // Progress now (game time): the stuck clock starts again.
  void Progress();
  double LastProgress() const { return lastProgress_; }

  // A bus bought for `paid` XP (> 0): its line, the tally, progress.
  void Bought(const std::string& bus, int paid);
  // Mission `mission` completed: its line and progress; true once the target is reached.
  bool Completed(int mission);
  // The run stops, failed, for `why` (its line is written); the first end is the one kept.
  void Fail(const std::string& why);

  bool Over() const { return finished_ || failed_; }
  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  int CompletedCount() const { return completed_; }
  int Spent() const { return spent_; }
  const std::string& Reason() const { return reason_; }

  // The run's last line: "autoplay: completed K of K missions in G game seconds (W wall
  // seconds)" with what was spent and the balance left, or how far a failed or interrupted
  // run got and why.
  std::string Summary(double gameSeconds, double wallSeconds) const;

 private:
  int target_;
  std::ostream& out_;
  double lastProgress_ = 0;
  int completed_ = 0;
  int spent_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  std::string reason_;
};
