/*
 * SendPassengers opens the bus's doors and sets the listed passengers walking; Update then watches
 * the boarded count every frame and ends boarding in a single pass once it is full. The bus is
 * looked up afresh through GamePlayController for each use, and a missing object or component only
 * skips its own step.
 */
#include "mission/BusStopScript.h"

#include "core/GamePlayController.h"
#include "core/LevelHandler.h"
#include "mission/AgentScript.h"
#include "game/GameTags.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/VehicleDoors.h"

namespace {

// The doors of the mission's bus, if it has any.
VehicleDoors* Doors() {
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  return bus ? bus->GetComponent<VehicleDoors>() : nullptr;
}

}  // namespace

BusStopScript* BusStopScript::OfParent(const GameObject& child) {
  Transform* parent = child.GetTransform().Parent();
  return parent ? parent->GetGameObject().GetComponent<BusStopScript>() : nullptr;
}

void BusStopScript::Start() {
  // The leading :: names the platform's type, because inside this class the field ChaseCamera
  // hides it.
  if (::ChaseCamera* chase = Object::FindObjectOfType<::ChaseCamera>()) ChaseCamera = chase->GetGameObject();
}

void BusStopScript::Update() {
  // Only a count of exactly 4 passes. The reset to 0 at the end keeps the block from running again
  // next frame.
  if (TotalGirlsInCar != kPassengers) return;
  if (GamePlayController* run = GamePlayController::instance.Get()) {
    if (GameObject* bus = run->PlayerCar.Get()) {
      if (Rigidbody* body = bus->GetComponent<Rigidbody>()) body->SetKinematic(false);
    }
  }
  if (VehicleDoors* doors = Doors()) doors->SetOpen(false);
  if (GameObject* zone = ParkingPoint.Get()) zone->SetActive(false);
  if (LevelHandler* level = LevelHandler::instance.Get()) {
    if (GameObject* finish = level->FinishPoint.Get()) finish->SetActive(true);
  }
  // The chase camera may not exist yet when the stop starts; look again.
  if (!ChaseCamera) {
    if (::ChaseCamera* chase = Object::FindObjectOfType<::ChaseCamera>()) ChaseCamera = chase->GetGameObject();
  }
  if (GameObject* chase = ChaseCamera.Get()) chase->SetActive(true);
  if (GameObject* cut = CutSceneCamera.Get()) cut->SetActive(false);
  TotalGirlsInCar = 0;
}

void BusStopScript::SendPassengers() {
  if (VehicleDoors* doors = Doors()) doors->SetOpen(true);
  for (const Handle<GameObject>& girl : Girls) {
    GameObject* g = girl.Get();
    if (!g) continue;
    if (Animator* animator = g->GetComponent<Animator>()) animator->SetBool(GameTags::Walk, true);
    // Agent and script are switched on before SitInCar starts the walk. BusStopsParent also reads
    // an enabled AgentScript on a visible passenger as one still walking to the bus.
    if (NavMeshAgent* agent = g->GetComponent<NavMeshAgent>()) agent->SetEnabled(true);
    if (AgentScript* script = g->GetComponent<AgentScript>()) {
      script->SetEnabled(true);
      script->SitInCar();
    }
  }
}
