/*
 * Fills the page's list in two passes: the ItemLoader's apps go in during Start, then updateUI
 * swaps them for the descriptor's apps, waiting for one icon download at a time. Both passes skip
 * this game's own id and finish through ShowPageButtonIfListed, so the button that Start hides
 * comes back as soon as either pass has left an entry.
 */
#include "monetisation/MoreAppsHandler.h"

#include "monetisation/ItemLoader.h"
#include "monetisation/MoreAppsScrollController.h"
#include "platform/Application.h"
#include "platform/GameObject.h"

void MoreAppsHandler::Start() {
  if (Button* button = _moreAppsBtn.Get()) button->GetGameObject().SetActive(false);
  loadStaticItems();
  StartFromCacheOrDownload();
}

void MoreAppsHandler::ShowPageButtonIfListed() {
  auto* list = GetComponent<MoreAppsScrollController>();
  if (!list || list->ItemCount() < 1) return;
  if (Button* button = _moreAppsBtn.Get()) button->GetGameObject().SetActive(true);
}

void MoreAppsHandler::loadStaticItems() {
  auto* loader = GetComponent<ItemLoader>();
  if (!loader) return;
  auto* list = GetComponent<MoreAppsScrollController>();
  if (!list) {
    Error("the page has an ItemLoader but no MoreAppsScrollController");
    return;
  }
  for (const ItemElement& app : loader->AndroidApps) {
    if (app.AppId == Application::Identifier()) continue;
    list->AddItem({app.AppIcon, app.AppName, getBtnAction(app.AppId)});
  }
  ShowPageButtonIfListed();
  Object::Destroy(*loader, kItemLoaderLifeSeconds);
}

TimedRoutine MoreAppsHandler::updateUI(bool forceReplace, [[maybe_unused]] RoutineRun::Ticket done) {
  if (!_currentDesc) {
    Error("desciptor is NULL");
    co_return;
  }
  // Held as a Handle because the loop suspends on downloads, during which the page may go away; it
  // is tested again after each wait.
  Handle<MoreAppsScrollController> list = GetComponent<MoreAppsScrollController>();
  bool cleared = false;
  std::size_t iconBytes = 0;  // pixels of the icons this fill has listed
  int iconsLeftOut = 0;       // entries past the page's icon memory
  for (int i = 0; i < _currentDesc->AppsCount; ++i) {
    // With forceReplace even an existing file is fetched again: icons are named by list position,
    // and a new list may put another app there.
    if (!IconExists(i) || forceReplace) {
      auto icon = std::make_shared<TimedRoutineWithData<bool>>();
      StartCoroutine(downloadImage(i, icon));
      WaitFor iconDone{icon};
      co_await iconDone;
      if (!icon->result().value_or(false)) {
        Error("Failded to load image");
        continue;
      }
    }
    if (!list) {
      Error("the page has no MoreAppsScrollController");
      co_return;
    }
    // Clearing waits until an app has its icon file, so the entries already shown stay if every
    // download fails or the descriptor lists no apps.
    if (!cleared) {
      list->ClearList();
      cleared = true;
    }
    const PromoAppItem& item = _currentDesc->Items[static_cast<std::size_t>(i)];
    const std::string appId = item.Id.value_or("");
    if (appId == Application::Identifier()) continue;
    std::shared_ptr<const Sprite> sprite = iconsLeftOut == 0 ? GetSprite(i) : nullptr;
    const std::size_t bytes = sprite && sprite->texture ? sprite->texture->rgba.size() : 0;
    // Landing exactly on the limit still fits: a 256 x 256 RGBA icon takes 262144 bytes, and 64 of
    // them make the default 16777216.
    if (iconsLeftOut > 0 || iconBytes + bytes > maxPageIconBytes) {
      sprite = nullptr;
      ++iconsLeftOut;
    } else {
      iconBytes += bytes;
    }
    list->AddItem({std::move(sprite), item.AppTitle.value_or(""), getBtnAction(appId)});
  }
  if (iconsLeftOut > 0) {
    Error(std::to_string(iconsLeftOut) + " apps listed without their icons: the page holds at most " +
          std::to_string(maxPageIconBytes) + " bytes of icons");
  }
  ShowPageButtonIfListed();
  // A first download also arrives with forceReplace false, but checkForUpdates has set the flag by
  // then, so it does not start another.
  if (!forceReplace && !_updatesChecked) checkForUpdates();
}
