/*
 * Starts the hum looping once, then sets its pitch every frame; without a source, clip or vehicle,
 * the step that needs it does nothing.
 */
#include "platform/vehicle/EngineSound.h"

#include "platform/GameObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/vehicle/VehicleController.h"

void EngineSound::Start() {
  AudioSource* source = GetComponent<AudioSource>();
  if (!source) return;
  if (!source->clip) return;  // the bus's template gives it the engine's hum
  source->loop = true;
  source->Play();
}

void EngineSound::Update() {
  AudioSource* source = GetComponent<AudioSource>();
  VehicleController* vehicle = GetComponent<VehicleController>();
  if (!source || !vehicle) return;
  const float e = vehicle->EngineSpeed();  // 0.2 at idle .. 1
  // Linear: speed 0.6 is halfway, giving pitch 1.2 with the defaults.
  source->pitch = idlePitch + (topPitch - idlePitch) * (e - 0.2f) / 0.8f;
}
