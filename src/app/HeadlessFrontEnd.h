// The front end without a window: fixed frames of 1/60 s, as fast as the machine allows.
#pragma once

#include <filesystem>
#include <string>

#include "app/FrontEnd.h"

// Nothing is drawn and nothing read: the engine alone plays.
class HeadlessFrontEnd : public FrontEnd {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  bool PollInput() override { return true; }
  float FrameSeconds() override { return kFrameSeconds; }
  void Draw() override {}
  bool Press(const std::string&) override { return false; }
  bool WriteScreenshot(const std::filesystem::path&, std::string& error, int&, int&) override {
    error = "a headless run has no picture";
    return false;
  }
  void Present() override {}
};
