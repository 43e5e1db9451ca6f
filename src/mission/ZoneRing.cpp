/*
 * Zones drive one screen ring and one sound through these functions, which look both up from the
 * gameplay UI on each call and do nothing where they are absent. Progress is kept in the image's
 * own fill amount, so Enter and Exit must reset it between zones.
 */
#include "mission/ZoneRing.h"

#include "core/GamePlayController.h"
#include "core/gameplayUImanager.h"
#include "game/GameTags.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace ZoneRing {

namespace {
Image* Ring() {
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  return ui ? ui->ParkingImage.Get() : nullptr;
}
AudioSource* Sound() {
  gameplayUImanager* ui = gameplayUImanager::instance.Get();
  return ui ? ui->ParkingAudio.Get() : nullptr;
}
}  // namespace

bool IsPlayerBody(const Collider& other) { return other.CompareTag(GameTags::PlayerCollider); }

void Enter() {
  if (Image* ring = Ring()) {
    ring->SetEnabled(true);
    ring->SetFillAmount(0);
  }
  if (AudioSource* s = Sound()) s->Play();
}

void Exit() {
  if (Image* ring = Ring()) {
    ring->SetFillAmount(0);
    ring->SetEnabled(false);
  }
  StopSound();
}

// From empty, 142 calls reach about 0.994 and the 143rd passes 1. Without a ring it returns 0, so
// a caller waiting for 1 does not complete.
float Advance() {
  Image* ring = Ring();
  if (!ring) return 0;
  ring->SetEnabled(true);
  ring->SetFillAmount(ring->FillAmount() + kFillStep);
  return ring->FillAmount();
}

void Hide() {
  if (Image* ring = Ring()) ring->SetEnabled(false);
}

void StopSound() {
  if (AudioSource* s = Sound()) s->Stop();
}

void FreezeBus(bool frozen) {
  GamePlayController* run = GamePlayController::instance.Get();
  GameObject* bus = run ? run->PlayerCar.Get() : nullptr;
  if (!bus) return;
  if (Rigidbody* body = bus->GetComponent<Rigidbody>()) body->SetKinematic(frozen);
}

}  // namespace ZoneRing
