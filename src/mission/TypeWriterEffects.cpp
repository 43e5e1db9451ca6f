#include "mission/TypeWriterEffects.h"

#include "game/SavedIndex.h"
#include "platform/Debug.h"
#include "platform/Random.h"

void TypeWriterEffects::OnEnable() {
  // The mission the run plays, found the way the run finds it: the saved one when it names a
  // mission, else the first (each fallback with its error line). Players count missions from 1.
  int level = SavedIndex::SelectedLevel("briefing");
  std::string message;
  if (static_cast<size_t>(level) < LevelsDescription.size()) {
    message = LevelsDescription[static_cast<size_t>(level)];
  } else if (!LevelsDescription.empty()) {
    Debug::LogError("briefing: no text for mission " + std::to_string(level) + " (" +
                    std::to_string(LevelsDescription.size()) + " briefings); briefing mission 0, which the run plays");
    level = 0;
    message = LevelsDescription[0];
  } else {
    Debug::LogError("briefing: no briefing texts; showing none");
  }
  if (Text* number = LevelNumberTxt.Get()) number->text = std::to_string(level + 1);
  if (Text* objective = LevelObjectiveText.Get()) {
    Skip(*objective, message);
    StartCoroutine(TypeText(LevelObjectiveText, message));
  }
}

void TypeWriterEffects::Skip(Text& WritablText, const std::string& Messagetext) {
  WritablText.text.clear();
  WritablText.text = Messagetext;
}

std::vector<std::string> TypeWriterEffects::Characters(const std::string& utf8) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short or with a broken continuation byte: keep the lead byte alone.
    if (i + len > utf8.size()) len = 1;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    }
    out.push_back(utf8.substr(i, len));
    i += len;
  }
  return out;
}

TimedRoutine TypeWriterEffects::TypeText(Handle<Text> WritablText, std::string Messagetext) {
  if (Text* t = WritablText.Get()) t->text.clear();
  if (!isWriting) co_return;
  for (const std::string& character : Characters(Messagetext)) {
    Text* t = WritablText.Get();
    if (!t) co_return;  // the text went with its panel
    t->text += character;
    if (typeSound1 && typeSound2 && SoundPlay) RandomizeSE({typeSound1, typeSound2});
    co_await WaitForSeconds{letterPause};
  }
}

void TypeWriterEffects::RandomizeSE(const std::vector<std::shared_ptr<const AudioClip>>& clips) {
  if (clips.empty()) return;
  int index = Random::Range(0, static_cast<int>(clips.size()));
  float pitch = Random::Range(lowPitchRange, highPitchRange);
  AudioSource* source = efxSource.Get();
  if (!source) return;
  source->pitch = pitch;
  source->PlayOneShot(clips[static_cast<size_t>(index)]);
}
