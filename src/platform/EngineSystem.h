// A part of the engine that runs in fixed places of the frame (physics, navigation, web
// requests, advert callbacks, input). Systems register with Engine::AddSystem.
#pragma once

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Phase 1 of the frame: deliver finished downloads and network callbacks.
  virtual void BeginFrame() {}
  // Phase 3, once per fixed step after every FixedUpdate: step the simulation by
  // `stepSeconds` and deliver its callbacks.
  virtual void FixedStep(float stepSeconds) { (void)stepSeconds; }
  // Phase 4: read input for this frame.
  virtual void ProcessInput() {}
  // After LateUpdate and end-of-frame destruction, before the frame is drawn.
  virtual void EndFrame() {}
};
