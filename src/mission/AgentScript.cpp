/*
 * Sends an agent to the bus and counts it aboard. SitInCar only sets the destination; boarding
 * happens in OnTriggerEnter, on touching the player's collider while the level's GirlsInCar is
 * set.
 */
#include "mission/AgentScript.h"

#include "core/GamePlayController.h"
#include "core/LevelHandler.h"
#include "mission/BusStopScript.h"
#include "game/GameTags.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleDoors.h"

void AgentScript::Start() {
  if (NavMeshAgent* own = GetComponent<NavMeshAgent>()) agent = own;
}

void AgentScript::SitInCar() {
  BusStopScript* stop = BusStopScript::OfParent(GetGameObject());
  NavMeshAgent* a = agent.Get();
  if (!stop || !a) return;
  GameObject* target = stop->playercar.Get();
  if (!target) return;
  // To the bus's door when it has one, else to the bus.
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  const VehicleDoors* doors = bus ? bus->GetComponent<VehicleDoors>() : nullptr;
  // A non-null doors implies a non-null bus, so bus can be dereferenced here. Only the bus itself
  // or its direct child leads to the door.
  const bool toBus = doors && (target == bus || target->GetTransform().Parent() == &bus->GetTransform());
  a->SetDestination(toBus ? doors->EntranceWorld() : target->GetTransform().Position());
}

void AgentScript::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag(GameTags::PlayerCollider)) return;
  LevelHandler* level = LevelHandler::instance.Get();
  if (!level || !level->GirlsInCar) return;
  // Without a parent stop the agent still disappears, but no count goes up.
  GetGameObject().SetActive(false);
  if (BusStopScript* stop = BusStopScript::OfParent(GetGameObject())) ++stop->TotalGirlsInCar;
}
