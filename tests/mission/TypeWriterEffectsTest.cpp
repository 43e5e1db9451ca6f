/*
 * Types a briefing text into a panel over simulated time and checks the text, the mission number
 * and the sounds recorded by a null audio backend. Make builds the panel switched off and fills in
 * the component, a test may then change fields, and Show switches the panel on, which starts the
 * typing. Tests that build several panels destroy the canvas and run a frame between them, because
 * saved preferences and recorded plays outlive a panel.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "content/UiFactory.h"
#include "game/PrefKeys.h"
#include "mission/TypeWriterEffects.h"
#include "platform/Debug.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

class Briefing : public EngineTest {
 protected:
  // A briefing panel, hidden until Show(), so the test can set its fields first.
  TypeWriterEffects& Make(std::vector<std::string> descriptions) {
    Canvas& canvas = UiFactory::MakeCanvas("hud");
    panel_ = &UiFactory::MakePanel(canvas, "briefing", 0, 0, 800, 300).GetGameObject();
    // This must come before the TypeWriterEffects is added below, or it could start typing while
    // its texts and sounds are still unset.
    panel_->SetActive(false);
    objective_ = &UiFactory::MakeText(*panel_->GetComponent<Panel>(), "objective", "", 0, 0, 700, 200);
    number_ = &UiFactory::MakeText(*panel_->GetComponent<Panel>(), "number", "", 0, 100, 100, 50);
    AudioSource& source = panel_->AddComponent<AudioSource>();
    TypeWriterEffects& t = panel_->AddComponent<TypeWriterEffects>();
    t.LevelObjectiveText = *objective_;
    t.LevelNumberTxt = *number_;
    t.LevelsDescription = std::move(descriptions);
    t.efxSource = source;
    t.typeSound1 = std::make_shared<AudioClip>("type1", std::vector<float>(100, 0.5f));
    t.typeSound2 = std::make_shared<AudioClip>("type2", std::vector<float>(100, 0.5f));
    return t;
  }
  void Show(bool on = true) { panel_->SetActive(on); }
  // Counts over all plays recorded since the last clear, so a test with several panels clears the
  // list or subtracts an earlier count.
  int OneShots() {
    auto& backend = static_cast<NullAudioBackend&>(AudioSystem::Get().Backend());
    int n = 0;
    for (const auto& p : backend.Plays()) n += p.oneShot ? 1 : 0;
    return n;
  }
  // Includes plays that are not one-shots, so the number of pitches also shows whether anything
  // else was played.
  std::vector<float> Pitches() {
    auto& backend = static_cast<NullAudioBackend&>(AudioSystem::Get().Backend());
    std::vector<float> out;
    for (const auto& p : backend.Plays()) out.push_back(p.pitch);
    return out;
  }
  GameObject* panel_ = nullptr;
  Text* objective_ = nullptr;
  Text* number_ = nullptr;
};

}  // namespace

TEST_F(Briefing, ShowsTheStoredMissionNumberAndTypesOneCharacterPerPause) {
  // The stored index counts from 0: 2 picks the third text, "Go!", and is shown as 3.
  PreferenceStore::SetInt(PrefKeys::SelectedLevel, 2);
  Make({"zero", "one", "Go!"});
  Show();
  EXPECT_EQ(number_->text, "3") << "players count missions from 1, as the mission map does";
  EXPECT_EQ(objective_->text, "G") << "the first character at once, the whole text never shown";
  Seconds(0.2);
  EXPECT_EQ(objective_->text, "Go");
  Seconds(0.2);
  EXPECT_EQ(objective_->text, "Go!");
  // The extra second shows that typing ends: the sound count stays at three, one for each
  // character.
  Seconds(1);
  EXPECT_EQ(objective_->text, "Go!");
  EXPECT_EQ(OneShots(), 3);
}

TEST_F(Briefing, TypesWholeUtf8Characters) {
  Make({"Caf\xC3\xA9 \xE2\x82\xAC!"});  // "Café €!"
  Show();
  // Entry i holds i + 1 characters, the first being typed by Show itself, so seen[3] has four and
  // seen[5] has six.
  std::vector<std::string> seen{objective_->text};
  for (int i = 0; i < 6; ++i) {
    Seconds(0.2);
    seen.push_back(objective_->text);
  }
  EXPECT_EQ(seen[3], "Caf\xC3\xA9") << "the two bytes of the accent arrive together";
  EXPECT_EQ(seen[5], "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(TypeWriterEffects::Characters("a\xE2\x82").size(), 3u) << "a cut sequence keeps its bytes one by one";
}

TEST_F(Briefing, SilentWhenSoundIsOffOrAClipIsMissingAtTheSamePace) {
  struct Case {
    bool soundPlay;
    bool dropSecondClip;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    TypeWriterEffects& t = Make({"abc"});
    t.SoundPlay = c.soundPlay;
    if (c.dropSecondClip) t.typeSound2 = nullptr;
    static_cast<NullAudioBackend&>(AudioSystem::Get().Backend()).ClearPlays();
    Show();
    // Two pauses of 0.2 seconds after the first letter, the same time "abc" takes with sound.
    Seconds(0.4);
    EXPECT_EQ(objective_->text, "abc");
    EXPECT_EQ(OneShots(), 0);
    Object::Destroy(panel_->GetTransform().Root().GetGameObject());
    Frames(1);
  }
}

TEST_F(Briefing, RestartsFromTheFirstCharacterAndHaltsWhilePaused) {
  Make({"abcdef"});
  Show();
  Seconds(0.4);
  EXPECT_EQ(objective_->text, "abc");
  Show(false);
  Seconds(1);
  EXPECT_EQ(objective_->text, "abc") << "left as far as it was typed";
  Show(true);
  EXPECT_EQ(objective_->text, "a");
  // The pause between letters runs on scaled time, so two seconds at scale 0 add nothing.
  Time::SetTimeScale(0);
  Seconds(2);
  EXPECT_EQ(objective_->text, "a");
  Time::SetTimeScale(1);
  Seconds(0.2);
  EXPECT_EQ(objective_->text, "ab");
}

TEST_F(Briefing, EqualPitchBoundsGiveThatPitch) {
  TypeWriterEffects& t = Make({"abcd"});
  t.lowPitchRange = t.highPitchRange = 1.2f;
  Show();
  Seconds(1);
  auto pitches = Pitches();
  ASSERT_EQ(pitches.size(), 4u);
  for (float p : pitches) EXPECT_FLOAT_EQ(p, 1.2f);
}

TEST_F(Briefing, AMissionWithoutItsTextIsBriefedAsTheFirstMissionTheRunPlaysInstead) {
  struct Case {
    int selected;
    std::vector<std::string> descriptions;
    const char* typed;   // the whole text, once typed
    const char* number;  // the mission number shown
    int errors;
  };
  const Case cases[] = {
      {0, {""}, "", "1", 0},             // an empty text types nothing, silently
      {1, {"a", "bc"}, "bc", "2", 0},
      {7, {"a", "b"}, "a", "1", 1},      // a saved mission without its text: the run's fallback
      {-3, {"a"}, "a", "1", 1},          // a saved value that is no mission at all
      {20, {"a", "b"}, "a", "1", 1},
      {3, {}, "", "4", 1},               // no texts at all: nothing to type
  };
  for (const Case& c : cases) {
    PreferenceStore::SetInt(PrefKeys::SelectedLevel, c.selected);
    Make(c.descriptions);
    // Created after Make, so it counts only the errors logged from Show onwards.
    LogCapture log;
    const int soundsBefore = OneShots();
    Show();
    Seconds(0.5);
    EXPECT_EQ(objective_->text, c.typed) << c.selected;
    EXPECT_EQ(log.CountErrors(), c.errors) << c.selected;
    EXPECT_EQ(number_->text, c.number) << c.selected;
    // size() counts bytes, which equals characters only because these texts are plain ASCII: "bc"
    // gives two sounds.
    EXPECT_EQ(OneShots() - soundsBefore, static_cast<int>(std::string(c.typed).size())) << "one sound a character";
    Object::Destroy(panel_->GetTransform().Root().GetGameObject());
    Frames(1);
  }
}
