/*
 * Plays generated tones through AudioSource and looks at the result from three sides: the source
 * itself, AudioSystem's voice count and playback position, and the NullAudioBackend, which logs
 * plays and can tell what is audible now. Sounds run on real time, so steps of 10 ms turn clip
 * lengths into frame counts whatever the time scale. Listener volume and pause are global and act
 * on the running voices at once, while changes to a source's own fields are read after a frame.
 * The backend can be swapped while sounds play, and the voices then move over to the new one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/AudioListener.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"

namespace {

// A plain tone of `seconds`.
std::shared_ptr<const AudioClip> Tone(const char* name, float seconds, bool loops = false) {
  // Rounded to the nearest sample, so that a length such as 0.2 s does not lose one to float
  // error. The tests go by name and length and do not look at the sample values.
  std::vector<float> s(static_cast<size_t>(std::lround(seconds * AudioClip::kSampleRate)));
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.06f);
  return std::make_shared<const AudioClip>(name, std::move(s), loops);
}

class Audio : public EngineTest {
 protected:
  // The listener volume outlives a test, so it is set to 1 on both sides: a test that ends muted
  // must not silence the next one.
  Audio() { AudioListener::SetVolume(1); }
  ~Audio() override { AudioListener::SetVolume(1); }

  NullAudioBackend& Heard() {
    auto* b = dynamic_cast<NullAudioBackend*>(&AudioSystem::Get().Backend());
    EXPECT_NE(b, nullptr) << "headless runs use the null backend";
    return *b;
  }
  AudioSource& Source(const char* name = "speaker") {
    return GameObject::Create(name).AddComponent<AudioSource>();
  }
  // Frames of 10 ms, the step the length checks below count in.
  void Steps(int n) { Frames(n, 0.01f); }
};

TEST_F(Audio, PlaysAndOneShotsAreRecordedWithClipPitchVolumeAndTime) {
  AudioSource& s = Source();
  s.clip = Tone("hum", 1.0f);
  s.volume = 0.5f;
  s.pitch = 1.25f;
  Frames(3, 0.1f);
  s.Play();
  s.pitch = 0.9f;  // a one-shot takes the pitch the source has when it starts
  s.PlayOneShot(Tone("tick", 0.05f), 0.5f);

  // Plays() is filled at the call, with no frame needed, and keeps the gain before the master
  // volume; Audible() gives a snapshot with it applied. So the hum is logged with 0.5 but heard
  // with 0.25 at half volume.
  const auto& plays = Heard().Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0].clip, "hum");
  EXPECT_EQ(plays[0].source, "speaker");
  EXPECT_FLOAT_EQ(plays[0].pitch, 1.25f);
  EXPECT_FLOAT_EQ(plays[0].gain, 0.5f);
  EXPECT_NEAR(plays[0].realTimeSeconds, 0.3, 1e-6);
  EXPECT_FALSE(plays[0].oneShot);
  EXPECT_EQ(plays[1].clip, "tick");
  EXPECT_FLOAT_EQ(plays[1].pitch, 0.9f);
  EXPECT_FLOAT_EQ(plays[1].gain, 0.25f) << "source volume x one-shot scale";
  EXPECT_TRUE(plays[1].oneShot);
  EXPECT_FALSE(plays[1].duringPause);

  AudioListener::SetVolume(0.5f);
  const auto audible = Heard().Audible();
  ASSERT_EQ(audible.size(), 2u);
  EXPECT_FLOAT_EQ(audible[0].gain, 0.25f) << "the master volume scales what is heard";
  EXPECT_FLOAT_EQ(audible[1].gain, 0.125f);
  // At volume 0 the voices drop out of the list instead of staying in it with gain 0.
  AudioListener::SetVolume(0);
  EXPECT_TRUE(Heard().Audible().empty());
}

TEST_F(Audio, PitchAndVolumeChangesReachTheBackendButAOneShotKeepsItsPitch) {
  AudioSource& s = Source();
  s.clip = Tone("hum", 1.0f, true);
  s.Play();
  s.pitch = 1.1f;
  s.PlayOneShot(Tone("tick", 0.5f));
  s.pitch = 1.7f;  // the vehicle revs; the next key of the briefing gets another pitch
  s.volume = 0.4f;
  // Pitch and volume are plain fields, so a frame is run for the change to reach the voices. The
  // new volume applies to the one-shot too; only its pitch is fixed at the start.
  Steps(1);
  const auto audible = Heard().Audible();
  ASSERT_EQ(audible.size(), 2u);
  EXPECT_FLOAT_EQ(audible[0].pitch, 1.7f);
  EXPECT_FLOAT_EQ(audible[0].gain, 0.4f);
  EXPECT_FLOAT_EQ(audible[1].pitch, 1.1f);
  EXPECT_FLOAT_EQ(audible[1].gain, 0.4f);
}

// A 0.2 s clip ends after 0.2 s / pitch of real time, whatever the time scale.
struct LengthCase {
  float pitch;
  float timeScale;
};
class ClipLength : public Audio, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ClipLength, TheMainClipEndsAfterItsLengthOverPitchInRealTime) {
  const LengthCase c = GetParam();
  Time::SetTimeScale(c.timeScale);
  AudioSource& s = Source();
  s.clip = Tone("blip", 0.2f);
  s.pitch = c.pitch;
  s.Play();
  // At pitch 2 the 0.2 s clip takes 10 frames, at 0.5 it takes 40. It must still play one frame
  // before that and be gone one frame after; the exact frame is left open for rounding.
  const int frames = static_cast<int>(std::lround(20.0f / c.pitch));  // 10 ms frames
  Steps(frames - 1);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_TRUE(Heard().IsAudible("blip"));
  Steps(2);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_FALSE(Heard().IsAudible("blip"));
  EXPECT_EQ(AudioSystem::Get().VoiceCount(), 0);
}
// The last two rows keep the pitch at 1 and vary the time scale: even at 0, where game time stands
// still, the clip must end.
INSTANTIATE_TEST_SUITE_P(Cases, ClipLength,
                         ::testing::Values(LengthCase{1.0f, 1.0f}, LengthCase{2.0f, 1.0f}, LengthCase{0.5f, 1.0f},
                                           LengthCase{1.0f, 0.0f}, LengthCase{1.0f, 3.0f}));

TEST_F(Audio, ASourceLoopsWhenItOrItsClipSaysSoButAOneShotNeverLoops) {
  struct Case {
    bool sourceLoop, clipLoops, playingAfterThreeLengths;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    AudioSource& s = Source();
    s.clip = Tone("loop", 0.1f, c.clipLoops);
    s.loop = c.sourceLoop;
    s.Play();
    s.PlayOneShot(s.clip);
    // 31 steps are just past three lengths of 0.1 s. The one-shot uses the same clip, so when that
    // clip loops by itself, a voice count of 1 shows that the one-shot did not.
    Steps(31);
    EXPECT_EQ(s.IsPlaying(), c.playingAfterThreeLengths) << c.sourceLoop << c.clipLoops;
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), c.playingAfterThreeLengths ? 1 : 0) << "the one-shot has ended";
    Object::Destroy(s.GetGameObject());
    // The voice count covers all sources, so the old one must be gone before the next case.
    Steps(1);
  }
}

TEST_F(Audio, PlayRestartsTheMainClipFromItsStart) {
  AudioSource& s = Source();
  s.clip = Tone("hum", 1.0f);
  s.Play();
  Steps(30);
  EXPECT_NEAR(AudioSystem::Get().PlaybackSeconds(s), 0.3, 1e-4);
  s.Play();
  // Read before any frame, so it is exactly 0. The count of 1 shows that the old voice was
  // replaced, not joined by a second.
  EXPECT_EQ(AudioSystem::Get().PlaybackSeconds(s), 0.0);
  EXPECT_EQ(AudioSystem::Get().VoiceCount(), 1);
}

TEST_F(Audio, TheGlobalPauseSilencesAndHoldsEverySoundAndResumingGoesOn) {
  AudioSource& s = Source();
  s.clip = Tone("hum", 1.0f);
  s.Play();
  s.PlayOneShot(Tone("horn", 0.5f));
  Steps(20);
  AudioListener::SetPause(true);
  EXPECT_TRUE(Heard().Audible().empty()) << "silent at once, not at the end of the frame";
  // One second of pause is longer than what is left of either clip (0.8 s and 0.3 s), so both
  // would be over if held sounds moved on.
  Steps(100);
  EXPECT_TRUE(Heard().Audible().empty());
  EXPECT_TRUE(s.IsPlaying()) << "held, not stopped";
  EXPECT_NEAR(AudioSystem::Get().PlaybackSeconds(s), 0.2, 1e-4) << "a held sound does not move on";

  AudioListener::SetPause(false);
  EXPECT_EQ(Heard().Audible().size(), 2u);
  Steps(10);
  EXPECT_NEAR(AudioSystem::Get().PlaybackSeconds(s), 0.3, 1e-4);
}

TEST_F(Audio, AOneShotDuringThePauseIsDroppedAndAPlayWaitsForTheSound) {
  AudioSource& clicks = Source("menu");
  AudioSource& hum = Source("bus");
  hum.clip = Tone("hum", 1.0f);
  AudioListener::SetPause(true);
  clicks.PlayOneShot(Tone("click", 0.05f));
  hum.Play();
  Steps(10);
  const auto& plays = Heard().Plays();
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_TRUE(plays[0].oneShot);
  EXPECT_TRUE(plays[0].duringPause);
  EXPECT_TRUE(plays[1].duringPause);
  EXPECT_TRUE(Heard().Audible().empty());
  EXPECT_EQ(AudioSystem::Get().PlaybackSeconds(hum), 0.0);

  AudioListener::SetPause(false);
  const auto audible = Heard().Audible();
  ASSERT_EQ(audible.size(), 1u) << "the click is not saved up for the unmute";
  EXPECT_EQ(audible[0].clip, "hum");
}

// Every way a source stops being active and enabled silences it for good.
TEST_F(Audio, ASourceThatStopsBeingActiveStopsPlaying) {
  struct Case {
    const char* how;
    void (*act)(AudioSource&, GameObject& parent);
  };
  const Case cases[] = {
      {"object hidden", [](AudioSource& s, GameObject&) { s.GetGameObject().SetActive(false); }},
      {"parent hidden", [](AudioSource&, GameObject& p) { p.SetActive(false); }},
      {"source disabled", [](AudioSource& s, GameObject&) { s.SetEnabled(false); }},
      {"object destroyed", [](AudioSource& s, GameObject&) { Object::Destroy(s.GetGameObject()); }},
  };
  for (const Case& c : cases) {
    GameObject& parent = GameObject::Create("parent");
    AudioSource& s = Source();
    s.GetTransform().SetParent(&parent.GetTransform());
    s.clip = Tone("hum", 1.0f, true);
    s.Play();
    // The loop and the 1 s one-shot cannot end by themselves in two steps, so silence can only
    // come from `act`.
    s.PlayOneShot(Tone("tick", 1.0f));
    Steps(1);
    c.act(s, parent);
    Steps(1);
    EXPECT_TRUE(Heard().Audible().empty()) << c.how;
    EXPECT_EQ(AudioSystem::Get().VoiceCount(), 0) << c.how;
    Object::Destroy(parent);
    Steps(1);
  }
}

TEST_F(Audio, ShowingAHiddenSourceAgainPlaysOnlyWhenItPlaysOnAwake) {
  for (const bool onAwake : {false, true}) {
    GameObject& g = GameObject::Create("g");
    // Hidden before the source is added, so that playOnAwake is set by the time the source first
    // becomes active.
    g.SetActive(false);
    AudioSource& s = g.AddComponent<AudioSource>();
    s.clip = Tone("ring", 1.0f, true);
    s.playOnAwake = onAwake;
    g.SetActive(true);
    EXPECT_EQ(s.IsPlaying(), onAwake);
    // Gives the false case something to lose: it plays now, is stopped by hiding, and must stay
    // silent when shown.
    s.Play();
    g.SetActive(false);
    g.SetActive(true);
    EXPECT_EQ(s.IsPlaying(), onAwake) << "a shown source does not resume; playOnAwake starts it over";
    Object::Destroy(g);
    Steps(1);
  }
}

TEST_F(Audio, PlayingWithoutAClipOrOnAHiddenObjectIsOneErrorAndNoSound) {
  LogCapture log;
  AudioSource& noClip = Source("empty");
  noClip.Play();
  noClip.PlayOneShot(nullptr);
  AudioSource& hidden = Source("hidden");
  hidden.clip = Tone("hum", 1.0f);
  hidden.GetGameObject().SetActive(false);
  hidden.Play();
  // One each for Play without a clip, a null one-shot and Play on a hidden object.
  EXPECT_EQ(log.CountErrors(), 3);
  EXPECT_TRUE(log.ContainsError("'empty'"));
  EXPECT_TRUE(log.ContainsError("'hidden'"));
  EXPECT_TRUE(Heard().Plays().empty());
  EXPECT_FALSE(hidden.IsPlaying());
}

TEST_F(Audio, OutOfRangeVolumeAndPitchAreClampedWhenHeard) {
  AudioSource& s = Source();
  s.clip = Tone("hum", 1.0f);
  s.volume = 3;
  s.pitch = -2;
  s.Play();
  const auto& p = Heard().Plays().back();
  EXPECT_FLOAT_EQ(p.gain, 1.0f);
  EXPECT_FLOAT_EQ(p.pitch, AudioSource::kMinPitch);
}

// A backend that keeps where each voice started, to see a hand-over carry on mid-clip.
class StartLog : public AudioBackend {
 public:
  // The system takes ownership of the backend, so the results go into variables of the test, which
  // must live as long as the backend uses them.
  std::vector<VoiceStart>* starts;
  bool* paused;
  StartLog(std::vector<VoiceStart>* s, bool* p) : starts(s), paused(p) {}
  void Start(VoiceId, const VoiceStart& v) override { starts->push_back(v); }
  void Change(VoiceId, float, float) override {}
  void Stop(VoiceId) override {}
  void SetPaused(bool p) override { *paused = p; }
  void SetMasterVolume(float) override {}
};

TEST_F(Audio, ANewBackendTakesOverPlayingSoundsWhereTheyAre) {
  AudioSource& s = Source();
  s.clip = Tone("hum", 1.0f, true);
  s.Play();
  Steps(25);
  AudioListener::SetPause(true);
  std::vector<VoiceStart> starts;
  bool paused = false;
  AudioSystem::SetBackend(std::make_unique<StartLog>(&starts, &paused));
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].clip->Name(), "hum");
  EXPECT_TRUE(starts[0].loop);
  EXPECT_NEAR(starts[0].offsetSeconds, 0.25f, 1e-4f);
  EXPECT_TRUE(paused) << "the new backend starts in the listener's pause";

  // Null brings back the null backend, so `starts` and `paused` are no longer written to when they
  // go out of scope.
  AudioSystem::SetBackend(nullptr);
  EXPECT_NE(dynamic_cast<NullAudioBackend*>(&AudioSystem::Get().Backend()), nullptr);
}

}  // namespace
