// Shared fixtures of the tests: an engine per test, a frame stepper, and a recording behaviour.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/AudioListener.h"
#include "platform/Behaviour.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"

// A fresh engine and an empty in-memory store for each test.
class EngineTest : public ::testing::Test {
 protected:
  // What Recorders write; it outlives the engine, whose shutdown still calls them.
  std::vector<std::string> j;

  EngineTest() : prefs_(PreferenceDatabase::OpenInMemory()) {
    PreferenceStore::Use(prefs_.get());
    Application::Reset();
    AudioListener::SetPause(false);
    engine_ = std::make_unique<Engine>();
  }
  ~EngineTest() override {
    engine_.reset();
    PreferenceStore::Use(nullptr);
  }

  Engine& engine() { return *engine_; }
  // Runs `frames` frames of 1/60 s.
  void Frames(int frames, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) engine_->Tick(dt);
  }
  // Runs frames of 1/60 s until `seconds` of real time have passed.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

 private:
  std::unique_ptr<PreferenceDatabase> prefs_;
  std::unique_ptr<Engine> engine_;
};

// Writes each callback it receives, tagged with its name, into a shared journal.
class Recorder : public Behaviour {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string id = "r";

  void Log(const std::string& what) {
    if (journal) journal->push_back(id + "." + what);
  }

 protected:
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};
