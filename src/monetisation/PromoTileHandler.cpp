/*
 * Hides the tile, brings the icon files up to date, then picks one app and points picture and
 * button at it. The pick comes after every download has ended, so any listed app can be chosen,
 * even one whose icon failed.
 */
#include "monetisation/PromoTileHandler.h"

#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/Random.h"

void PromoTileHandler::Start() {
  if (GameObject* shown = ShownWithIcon.Get()) shown->SetActive(false);
  StartFromCacheOrDownload();
}

TimedRoutine PromoTileHandler::updateUI(bool forceReplace, [[maybe_unused]] RoutineRun::Ticket done) {
  if (!_currentDesc) {
    Error("desciptor is NULL");
    co_return;
  }
  for (int i = 0; i < _currentDesc->AppsCount; ++i) {
    if (IconExists(i) && !forceReplace) continue;
    auto icon = std::make_shared<TimedRoutineWithData<bool>>();
    StartCoroutine(downloadImage(i, icon));
    WaitFor iconDone{icon};
    co_await iconDone;
    // A failure is only logged; the loop goes on to the next app.
    if (!icon->result().value_or(false)) Error("Failded to load image");
  }
  // ShowChosenApp indexes the list without a check of its own, so an empty list must not reach it.
  if (!_currentDesc->Items.empty()) ShowChosenApp();
  if (!forceReplace && !_updatesChecked) checkForUpdates();
}

void PromoTileHandler::ShowChosenApp() {
  const auto& items = _currentDesc->Items;
  randomNumberofApps = Random::Range(0, static_cast<int>(items.size()));
  id = items[static_cast<std::size_t>(randomNumberofApps)].Id.value_or("");
  if (Image* image = PromoImage.Get()) {
    if (id == Application::Identifier()) {
      image->GetGameObject().SetActive(false);
    } else if (auto sprite = GetSprite(randomNumberofApps)) {
      image->sprite = std::move(sprite);  // an icon that will not load leaves the picture as it was
    }
    // If this game's own app was picked, its image has just been switched off, so the tile is
    // hidden as well.
    if (GameObject* shown = ShownWithIcon.Get()) shown->SetActive(image->GetGameObject().ActiveSelf() && image->sprite);
  }
  if (Button* play = PlayBtn.Get()) {
    // The previous pick's listener goes first; otherwise one press would open the store pages of
    // both the old and the new app.
    if (playListener_ != 0) play->onClick.RemoveListener(playListener_);
    playListener_ = play->onClick.AddListener(getBtnAction(id));
  }
}
