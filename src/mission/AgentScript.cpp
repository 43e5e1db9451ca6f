#include "mission/AgentScript.h"

#include "core/LevelHandler.h"
#include "mission/BusStopScript.h"
#include "game/GameTags.h"
#include "platform/physics/Collider.h"

void AgentScript::Start() {
  if (NavMeshAgent* own = GetComponent<NavMeshAgent>()) agent = own;
}

void AgentScript::SitInCar() {
  BusStopScript* stop = BusStopScript::OfParent(GetGameObject());
  NavMeshAgent* a = agent.Get();
  if (!stop || !a) return;
  if (GameObject* target = stop->playercar.Get()) a->SetDestination(target->GetTransform().Position());
}

void AgentScript::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag(GameTags::PlayerCollider)) return;
  LevelHandler* level = LevelHandler::instance.Get();
  if (!level || !level->GirlsInCar) return;
  GetGameObject().SetActive(false);
  if (BusStopScript* stop = BusStopScript::OfParent(GetGameObject())) ++stop->TotalGirlsInCar;
}
