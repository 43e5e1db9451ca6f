/*
 * When a collider tagged as a girl enters, clears her walking animation flag, then disables her
 * agent script and navigation agent, skipping whichever component her object lacks.
 */
#include "mission/StandPointScript.h"

#include "mission/AgentScript.h"
#include "game/GameTags.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"

void StandPointScript::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag(GameTags::Girl)) return;
  GameObject& body = other.GetGameObject();
  if (Animator* animator = body.GetComponent<Animator>()) animator->SetBool(GameTags::Walking, false);
  if (AgentScript* script = body.GetComponent<AgentScript>()) script->SetEnabled(false);
  if (NavMeshAgent* agent = body.GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
}
