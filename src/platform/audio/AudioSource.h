// A component that plays clips: one main clip (Play, Stop) and any number of overlapping
// one-shots. Silent while the global pause is on (AudioListener); scaled by the master volume.
#pragma once

#include <memory>

#include "platform/Component.h"

class AudioClip;

class AudioSource : public Component {
 public:
  static constexpr float kMinPitch = 0.05f;  // below this a sound would crawl for minutes
  static constexpr float kMaxPitch = 8.0f;

  AudioSource() = default;
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;  // what Play() plays
  float volume = 1;          // [0..1]; values outside are clamped when heard
  float pitch = 1;           // playback speed [kMinPitch..kMaxPitch]; clamped when heard
  bool loop = false;         // Play() repeats the clip; so does a clip that Loops(). Read when Play starts
  bool playOnAwake = false;  // plays `clip` each time the source comes on

  // Plays `clip` from its start, replacing what Play() played before. Valid on an active,
  // enabled source with a clip; otherwise one error line and nothing plays. During the global
  // pause the clip waits and is heard from its start when the pause lifts.
  void Play();
  // Plays `oneShot` once over whatever plays, at volume x `volumeScale` [0..1] and at the
  // pitch this source has now. During the global pause a one-shot is dropped, not saved up.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
  // Stops the main clip and every one-shot of this source.
  void Stop();
  // The main clip is playing (also while the global pause holds it). One-shots do not count.
  bool IsPlaying() const;

  float ClampedVolume() const;
  float ClampedPitch() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
