// Something that finishes over several frames (a scene load, a web request); routines await it.
#pragma once

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool IsDone() const { return done_; }
  float Progress() const { return progress_; }  // [Limit: 0..1]

 protected:
  void SetProgress(float p) { progress_ = p; }
  void MarkDone() {
    progress_ = 1.0f;
    done_ = true;
  }

 private:
  float progress_ = 0.0f;
  bool done_ = false;
};
