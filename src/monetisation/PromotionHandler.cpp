/*
 * Loads a promotion list from its cache file or the network and hands it to the derived class's
 * updateUI for display. A usable cache is shown first and the download follows; without one the
 * download starts at once. A downloaded list is checked against the one held, written to the cache
 * and made current before updateUI runs, because the icon downloads and buttons read _currentDesc.
 * Icons are tied to apps only by list position, which is why a changed list means fetching them
 * again.
 */
#include "monetisation/PromotionHandler.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/Application.h"
#include "platform/DataFolder.h"
#include "platform/Debug.h"
#include "platform/image/PngDecoder.h"

WebLimits PromotionHandler::DescriptorLimits() {
  WebLimits limits;
  limits.maxBytes = 1u << 20;
  return limits;
}

WebLimits PromotionHandler::IconLimits() {
  WebLimits limits;
  limits.maxBytes = PromotionFiles::kMaxIconFileBytes;
  return limits;
}

void PromotionHandler::Info(std::string_view text) const {
  if (logOn) Debug::Log(std::string(names_.logPrefix) + std::string(text));
}

void PromotionHandler::Error(std::string_view text) const {
  Debug::LogError(std::string(names_.logPrefix) + std::string(text));
}

bool PromotionHandler::IconExists(int index) const {
  return DataFolder::Exists(PromotionFiles::ImageFileName(names_, index));
}

std::optional<PromoDescriptor> PromotionHandler::parseResponse(std::string_view json) const {
  return PromoDescriptor::Parse(json, names_.logPrefix);
}

bool PromotionHandler::CachedDescriptorFits() const {
  std::error_code ec;
  // The error_code form does not throw: a file whose size cannot be read is logged and treated as
  // no cache, which leads to a download.
  const std::uintmax_t bytes = std::filesystem::file_size(PromotionFiles::SettingsFilePath(names_), ec);
  if (!ec && bytes <= descriptorLimits.maxBytes) return true;
  Error("cached descriptor counts as none: " +
        (ec ? ec.message()
            : std::to_string(bytes) + " bytes, more than the " + std::to_string(descriptorLimits.maxBytes) +
                  " a download may be"));
  return false;
}

void PromotionHandler::StartFromCacheOrDownload() {
  if (PromotionFiles::ConfigFileExists(names_) && CachedDescriptorFits()) {
    loadConfig();
    StartCoroutine(updateUI(false, std::make_shared<RoutineRun>()));
    // With a cache that parsed, updateUI starts the check itself when it is done. With one that
    // did not, updateUI only logs, so the download starts here, whatever the flag says.
    if (!_currentDesc) checkForUpdates();
  } else {
    checkForUpdates();
  }
  Info("data path: " + PromotionFiles::SettingsFilePath(names_).string());
}

void PromotionHandler::checkForUpdates() {
  // Set when the download starts, not when it succeeds, so a failed one is not repeated by
  // updateUI later in the run.
  _updatesChecked = true;
  StartCoroutine(DownloadJsonDescriptor());
}

void PromotionHandler::loadConfig() {
  // Bounded as well: the file may have grown since its size was looked at.
  std::optional<std::string> text = DataFolder::ReadText(names_.descriptorFile, descriptorLimits.maxBytes);
  _currentDesc = text ? parseResponse(*text) : std::nullopt;
}

TimedRoutine PromotionHandler::DownloadJsonDescriptor() {
  std::shared_ptr<WebRequest> request = WebRequest::Get(configFileUrl, descriptorLimits);
  WaitFor requestDone{request};
  co_await requestDone;
  if (!request->Succeeded()) {
    // A run that stays on this machine (headless, tests) does without the promotions.
    if (request->KeptOnThisMachine()) {
      Info("not downloaded: " + request->Error());
    } else {
      Error("WWW error: " + request->Error());
    }
    co_return;
  }
  Info("Descriptor downloaded");
  auto update = std::make_shared<RoutineRun>();
  StartCoroutine(updateMoreAppsPage(request->Text(), update));
  WaitFor updateDone{update};
  co_await updateDone;
}

// The ticket is not used in the body; as a parameter it lasts as long as the routine, so each
// early co_return also releases the waiting caller.
TimedRoutine PromotionHandler::updateMoreAppsPage(std::string responseJson, [[maybe_unused]] RoutineRun::Ticket done) {
  std::optional<PromoDescriptor> downloaded = parseResponse(responseJson);
  if (!downloaded) {
    Error("Error parsing downloaded descriptor file");
    co_return;
  }
  // A cache file that did not parse counts as none, but the icons beside it cannot be trusted
  // to match the new list: they are fetched again as on an update.
  const bool replacing = PromotionFiles::ConfigFileExists(names_);
  // A cache file that gave no descriptor makes replacing true but update false: there is no
  // version to compare, yet updateUI still fetches every icon.
  const bool update = replacing && _currentDesc;
  if (update) {
    // With version 6 held, a downloaded 6 or 5 stops here and 7 goes on. An unreadable version
    // parses as 0, so it cannot replace a held version of 0 or more.
    if (_currentDesc->Version >= downloaded->Version) {
      Info("Downloaded version is not new.");
      co_return;
    }
    // Going from five apps to three deletes icons 3 and 4; the lower numbers are fetched again by
    // updateUI. This must come before _currentDesc is replaced, as it needs the old count.
    for (int i = downloaded->AppsCount; i < _currentDesc->AppsCount; ++i) {
      if (IconExists(i)) DataFolder::Delete(PromotionFiles::ImageFileName(names_, i));
    }
  } else {
    Info("First time file load");
  }
  DataFolder::WriteCacheText(names_.descriptorFile, responseJson);
  _currentDesc = std::move(downloaded);
  auto step = std::make_shared<RoutineRun>();
  StartCoroutine(updateUI(replacing, step));
  WaitFor stepDone{step};
  co_await stepDone;
}

TimedRoutine PromotionHandler::downloadImage(int index, TimedRoutineWithData<bool>::Ticket data) {
  // Given first so that every early co_return below reports failure without saying so itself.
  data.Give(false);
  if (!_currentDesc || index < 0 || index >= static_cast<int>(_currentDesc->Items.size())) co_return;
  const std::optional<std::string> url = _currentDesc->Items[static_cast<std::size_t>(index)].IconUrl;
  if (!url) {
    Error("WWW error: app " + std::to_string(index) + " has no IconUrl");
    co_return;
  }
  std::shared_ptr<WebRequest> request = WebRequest::Get(*url, iconLimits);
  WaitFor requestDone{request};
  co_await requestDone;
  if (!request->Succeeded()) {
    Error("WWW error: " + request->Error());
    co_return;
  }
  std::string pngError;
  // Decoding serves only as a test, and the bytes are stored as received. IconExists looks only
  // for the file, so an unusable image must not be written.
  if (!PngDecoder::Decode(request->Bytes(), pngError, PromotionFiles::kIconLimits)) {
    Error("WWW error: icon " + std::to_string(index) + " is not a usable PNG: " + pngError);
    co_return;
  }
  data.Give(DataFolder::WriteCacheBytes(PromotionFiles::ImageFileName(names_, index), request->Bytes()));
}

// Both returned functions capture copies rather than this handler, so a button may outlive it. A
// missing Id arrives as an empty string and gives a button that only logs.
std::function<void()> PromotionHandler::getBtnAction(const std::string& id) const {
  if (id.empty()) {
    return [prefix = std::string(names_.logPrefix)] {
      Debug::LogError(prefix + "this app has no Id, so there is no store page to open");
    };
  }
  // Escaping keeps the id a single query value: an & in it would otherwise begin another
  // parameter.
  return [url = storeDetailsUrl + WebRequest::EscapeQueryValue(id)] { Application::OpenURL(url); };
}
