/*
 * Trigger events record whether the bus is in this zone, and each update copies the shared screen
 * ring's fill to the ground ring, or zero when the bus is outside or the screen ring is missing or
 * disabled.
 */
#include "mission/ZoneGroundRing.h"

#include "core/gameplayUImanager.h"
#include "mission/ZoneRing.h"
#include "platform/Image.h"
#include "platform/rendering/FillRing.h"

void ZoneGroundRing::OnTriggerEnter(Collider& other) {
  if (ZoneRing::IsPlayerBody(other)) busInside_ = true;
}

void ZoneGroundRing::OnTriggerExit(Collider& other) {
  if (ZoneRing::IsPlayerBody(other)) busInside_ = false;
}

void ZoneGroundRing::OnDisable() {
  busInside_ = false;
  if (FillRing* r = ring.Get()) r->fill = 0;
}

void ZoneGroundRing::Update() {
  FillRing* r = ring.Get();
  if (!r) return;
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  const Image* screen = ui ? ui->ParkingImage.Get() : nullptr;
  r->fill = busInside_ && screen && screen->IsEnabled() ? screen->FillAmount() : 0.0f;
}
