/*
 * Keeps no state of its own: each call resolves its source or reads the stored mute choice afresh.
 */
#include "game/ScreenSound.h"

#include "game/PrefKeys.h"
#include "platform/AudioListener.h"
#include "platform/PreferenceStore.h"
#include "platform/audio/AudioSource.h"

namespace ScreenSound {

void Click(const Handle<AudioSource>& click) {
  if (AudioSource* s = click.Get(); s && s->clip) s->PlayOneShot(s->clip);
}

bool FollowSavedChoice() {
  // With no choice saved yet, the fallback 0 is judged like a stored value.
  const bool muted = PrefKeys::IsSoundMuted(PreferenceStore::GetInt(PrefKeys::Sound, 0));
  AudioListener::SetPause(muted);
  return muted;
}

}  // namespace ScreenSound
