/*
 * Moves the navigation system's focus to the bus each frame and clears it when disabled.
 */
#include "mission/CrowdFocus.h"

#include "core/GamePlayController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/navigation/NavMeshSystem.h"

void CrowdFocus::Update() {
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  if (!bus) return;
  NavMeshSystem::Get().SetFocus(bus->GetTransform().Position(), radius);
}

void CrowdFocus::OnDisable() {
  // Without an engine the navigation system is not touched.
  if (Engine::Exists()) NavMeshSystem::Get().ClearFocus();
}
