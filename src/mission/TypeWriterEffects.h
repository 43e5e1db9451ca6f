// The mission briefing: shows the mission's number and types its text one character at a
// time, with a typing sound of varied pitch for each character.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Text.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

class TypeWriterEffects : public Behaviour {
 public:
  Handle<GameObject> AsynchronusScreen;             // kept for the screen's wiring; unused
  Handle<Text> LevelObjectiveText;                  // where the briefing is typed
  Handle<Text> LevelNumberTxt;                      // where the mission number shows
  std::vector<std::string> LevelsDescription;       // one briefing a mission, UTF-8
  Handle<AudioSource> efxSource;                    // plays the typing sounds
  std::shared_ptr<const AudioClip> typeSound1;
  std::shared_ptr<const AudioClip> typeSound2;
  bool SoundPlay = true;
  float letterPause = 0.2f;       // seconds of game time after each character [Limit: >= 0]
  float lowPitchRange = 0.95f;    // pitch range of a typing sound
  float highPitchRange = 1.05f;

  // Puts the whole message into the text at once.
  void Skip(Text& WritablText, const std::string& Messagetext);
  // The typing routine for a text and a message.
  TimedRoutine TypeText(Handle<Text> WritablText, std::string Messagetext);
  // Plays one of `clips` once at a random pitch; an empty list plays nothing.
  void RandomizeSE(const std::vector<std::shared_ptr<const AudioClip>>& clips);

  // Splits UTF-8 text into whole characters (a broken byte counts as one character).
  static std::vector<std::string> Characters(const std::string& utf8);

 protected:
  void OnEnable() override;

 private:
  bool isWriting = true;  // typing runs only while it is true
};
