// The sound every screen shares: a button's click, and the player's sound choice ("Sound"),
// which a screen puts back into force as it starts and as its pause ends.
#pragma once

#include "platform/Handle.h"

class AudioSource;

namespace ScreenSound {

// Plays `click`'s own clip once, over any still playing, so quick presses overlap and a press
// while the sound is paused is dropped, not saved up. Nothing when the source is gone or has
// no clip.
void Click(const Handle<AudioSource>& click);

// Pauses all sound while the player has muted it and lifts the pause otherwise; returns
// whether the player has muted it.
bool FollowSavedChoice();

}  // namespace ScreenSound
