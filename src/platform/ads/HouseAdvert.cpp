#include "platform/ads/HouseAdvert.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/AudioListener.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Time.h"

void HouseAdvert::Show(const AdShow& show, AdNetworks::Done done) {
  assert(!showing_ && "one house advert at a time");
  showing_ = true;
  countdownOver_ = false;
  done_ = std::move(done);
  volumeBefore_ = AudioListener::Volume();
  AudioListener::SetVolume(std::min(volumeBefore_, QuietVolume));
  Time::SetHeld(true);
  if (Text* headline = Headline.Get(); headline && !Headlines.empty()) {
    headline->text = Headlines[nextHeadline_++ % Headlines.size()];
    if (show.rewarded && !RewardNote.empty()) headline->text += "\n" + RewardNote;
  }
  if (Button* close = CloseBtn.Get()) close->GetGameObject().SetActive(false);
  if (GameObject* cover = Cover.Get()) cover->SetActive(true);
  StartCoroutine(Run());
}

TimedRoutine HouseAdvert::Run() {
  // Real seconds: the advert runs on whatever the game's time scale is.
  float left = std::max(0.0f, AdvertSeconds);
  while (left > 1e-3f) {
    const float shown = std::ceil(left);
    if (Text* countdown = Countdown.Get()) countdown->text = "Close in " + std::to_string(static_cast<int>(shown));
    // With 2.5 seconds left the text says 3 and the wait is 0.5; then 2.0 are left, the text says
    // 2 and the wait is a full second.
    const float step = left - (shown - 1.0f);  // until the number shown drops by one
    co_await WaitForRealSeconds{step};
    left -= step;
  }
  if (Text* countdown = Countdown.Get()) countdown->text.clear();
  countdownOver_ = true;
  if (Button* close = CloseBtn.Get()) close->GetGameObject().SetActive(true);
}

void HouseAdvert::Close() {
  if (!CanClose()) return;
  showing_ = false;
  countdownOver_ = false;
  if (GameObject* cover = Cover.Get()) cover->SetActive(false);
  GiveVolumeBack();
  // The callback is moved out and the state cleared before the call, so the callback may start
  // another advert.
  AdNetworks::Done done = std::move(done_);
  done_ = {};
  if (done) done(ShowResult::Finished);
}

void HouseAdvert::GiveVolumeBack() {
  AudioListener::SetVolume(volumeBefore_);
  if (Engine::Exists()) Time::SetHeld(false);
}

void HouseAdvert::OnDestroy() {
  // The game is closing under the advert: no result, but the sound comes back.
  if (showing_) GiveVolumeBack();
}
