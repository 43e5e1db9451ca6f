// A breakable prop (lamp, bin, fence, cone): breaks into flying chunks when the player's bus
// hits it, when tapped (if allowed), or by itself after a while; removed some time later.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"

class OrgDestruction : public Behaviour {
 public:
  std::vector<Handle<GameObject>> Chunks;      // the pieces, hidden until it breaks
  std::vector<Handle<GameObject>> HidingObjs;  // shown while whole
  Handle<GameObject> Body;                     // the whole prop's visible body
  float ExplosionForce = 200;
  float ChunksRotation = 20;
  bool BreakByClick = false;
  bool DestroyAftertime = true;
  float time = 15;           // seconds from breaking to removal
  Handle<GameObject> FX;     // shown when it breaks
  bool AutoDestroy = true;
  float AutoDestTime = 2;    // seconds from start to the automatic break

  void Crushing();
  void DestructObject();
  bool CallByName(std::string_view name) override;
  int TimesBroken() const { return timesBroken_; }

 protected:
  void Start() override;
  void OnCollisionEnter(Collision& collision) override;
  void OnMouseDown() override;

 private:
  int timesBroken_ = 0;
};
