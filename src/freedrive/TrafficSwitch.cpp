/*
 * Activates the scene's traffic object in Awake when the stored preference, 0 if unset, allows it.
 */
#include "freedrive/TrafficSwitch.h"

#include "game/PrefKeys.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"

void TrafficSwitch::Awake() {
  if (!PrefKeys::IsTrafficOn(PreferenceStore::GetInt(PrefKeys::Traffic, 0))) return;
  if (GameObject* traffic = Traffic.Get()) traffic->SetActive(true);
}
