// A part of the engine that runs in fixed places of the frame (physics, navigation, web
// requests, advert callbacks, input). Systems register with Engine::AddSystem.
#pragma once

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Systems run in ascending order, ties in the order added: input 100, physics 200,
  // navigation 300, animation 400, audio 500, web and adverts 600.
  virtual int Order() const { return 0; }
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
