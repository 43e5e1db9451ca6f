/*
 * Tallies an autopilot run and writes each event to the stream as it is reported; Completed and
 * Fail set the end state, which picks the closing line that Summary returns but does not write.
 */
#include "app/RunReport.h"

#include <cstdio>
#include <ostream>

#include "game/PrefKeys.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"

RunReport::RunReport(int target, std::ostream& out) : target_(target), out_(out) {}

void RunReport::Line(const std::string& what) { out_ << "autoplay: " << what << "\n"; }

void RunReport::MissionLine(int mission, const std::string& what) {
  out_ << "autoplay: mission " << mission << " " << what << "\n";
}

void RunReport::Progress() { lastProgress_ = Time::GameTime(); }

void RunReport::Bought(const std::string& bus, int paid) {
  spent_ += paid;
  Line("bought " + bus + " for " + std::to_string(paid) + " XP");
  Progress();
}

bool RunReport::Completed(int mission) {
  // Counted before the line is built, so with a target of 3 the first completion reads "(1 of 3)".
  ++completed_;
  MissionLine(mission, "completed (" + std::to_string(completed_) + " of " + std::to_string(target_) + ")");
  Progress();
  if (completed_ >= target_) finished_ = true;
  return finished_;
}

void RunReport::Fail(const std::string& why) {
  // Once the run has ended, a later failure neither replaces the reason nor writes a line.
  if (Over()) return;
  failed_ = true;
  reason_ = why;
  Line(why);
}

std::string RunReport::Summary(double gameSeconds, double wallSeconds) const {
  char times[96];
  // Bounded by the buffer: an extremely long time is cut short, not written past the end.
  std::snprintf(times, sizeof times, "%.0f game seconds (%.1f wall seconds)", gameSeconds, wallSeconds);
  const std::string count = std::to_string(completed_) + " of " + std::to_string(target_) + " missions in " + times;
  if (finished_) {
    return "autoplay: completed " + count + "; spent " + std::to_string(spent_) + " XP on buses, " +
           std::to_string(PreferenceStore::GetInt(PrefKeys::Earning, 0)) + " XP left";
  }
  if (failed_) return "autoplay: stopped after " + count + ": " + reason_;
  return "autoplay: interrupted after " + count;  // a signal or --seconds ended the run
}
