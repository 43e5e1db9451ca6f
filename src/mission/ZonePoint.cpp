/*
 * Narrows trigger events to the player's body before they reach a zone's hooks; on exit the shared
 * ring is reset before OnBusLeft runs.
 */
#include "mission/ZonePoint.h"

#include "mission/ZoneRing.h"
#include "platform/physics/Collider.h"

void ZonePoint::OnTriggerEnter(Collider& other) {
  if (ZoneRing::IsPlayerBody(other)) ZoneRing::Enter();
}

void ZonePoint::OnTriggerStay(Collider& other) {
  if (ZoneRing::IsPlayerBody(other)) OnBusStay(other);
}

void ZonePoint::OnTriggerExit(Collider& other) {
  if (!ZoneRing::IsPlayerBody(other)) return;
  ZoneRing::Exit();
  OnBusLeft();
}
