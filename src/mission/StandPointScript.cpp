#include "mission/StandPointScript.h"

#include "mission/AgentScript.h"
#include "mission/MissionTags.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"

void StandPointScript::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag(MissionTags::Girl)) return;
  GameObject& body = other.GetGameObject();
  if (Animator* animator = body.GetComponent<Animator>()) animator->SetBool(MissionTags::Walking, false);
  if (AgentScript* script = body.GetComponent<AgentScript>()) script->SetEnabled(false);
  if (NavMeshAgent* agent = body.GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
}
