#include "app/GameSession.h"

#include <chrono>
#include <cstdlib>
#include <ostream>

#include "app/StopSignal.h"
#include "content/PromotionWidgets.h"
#include "content/Scenes.h"
#include "game/SceneNames.h"
#include "platform/Application.h"
#include "platform/DataFolder.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/ads/AdNetworks.h"
#include "platform/web/WebRequest.h"

namespace {
constexpr const char* StoreFileName = "prefs.sqlite";
// At the end of a run, how long saving waits for a lock another process holds.
constexpr std::chrono::milliseconds FinalLockWait{5000};
}  // namespace

std::unique_ptr<GameSession> GameSession::Open(const CommandLine& cl, std::ostream& out, std::ostream& err,
                                               int& exitCode) {
  std::unique_ptr<GameSession> s(new GameSession());
  s->cl_ = cl;
  ContentOptions options;
  if (cl.scene) options.firstScene = *cl.scene;
  if (cl.promoBase) options.promoBase = *cl.promoBase;
  RegisterScenes(options);
  if (cl.scene && (!SceneManager::IsRegistered(*cl.scene) || *cl.scene == SceneNames::Splash)) {
    std::string names;
    for (const std::string& n : SceneManager::RegisteredNames()) {
      if (n != SceneNames::Splash) names += (names.empty() ? "" : ", ") + n;
    }
    err << "citybus: unknown scene '" << Debug::Escape(*cl.scene) << "' (scenes: " << names << ")\n";
    exitCode = 2;
    return nullptr;
  }

  std::filesystem::path dataDir = cl.dataDir ? *cl.dataDir : DataFolder::Default();
  std::string error;
  if (!DataFolder::Prepare(dataDir, error)) {
    err << "citybus: " << Debug::Escape(error) << "\n";
    exitCode = 1;
    return nullptr;
  }
  DataFolder::Use(dataDir);
  s->prefs_ = PreferenceDatabase::Open(dataDir / StoreFileName, error);
  if (!s->prefs_) {
    err << "citybus: " << Debug::Escape(error) << "\n";
    exitCode = 1;
    return nullptr;
  }
  PreferenceStore::Use(s->prefs_.get());
  if (cl.seed) Random::InitState(*cl.seed);
  Application::Reset();
  // Only a person's game in a window reaches beyond this machine and fills every advert
  // request; headless, demo and screenshot runs (tests, machines) stay on 127.0.0.1 and see
  // adverts only with --ads-ready.
  const bool interactive = !cl.headless && !cl.screenshot && HasDisplay();
  WebRequest::SetLoopbackOnly(!interactive);
  AdNetworks::SetFill(cl.adsReady || interactive);
  // A house advert waits for a player to close it; without one it would never end.
  PromotionWidgets::SetHouseAdverts(interactive);

  s->engine_ = std::make_unique<Engine>();
  SceneManager::Activated().AddListener([&out](const std::string& name) { out << "scene: " << name << std::endl; });
  SceneManager::LoadScene(SceneNames::Splash);
  exitCode = 0;
  return s;
}

GameSession::~GameSession() {
  engine_.reset();
  PreferenceStore::Use(nullptr);
}

int GameSession::Close(int exitCode, std::ostream& err) {
  engine_.reset();  // objects may still write saved progress as they go
  if (!prefs_) return exitCode;
  const std::size_t pending = prefs_->PendingCount();
  if (prefs_->Flush(FinalLockWait)) return exitCode;
  err << "citybus: progress of this run could not be saved to '" << Debug::Escape(prefs_->File().string())
      << "' (" << Debug::Escape(prefs_->LastError()) << "); " << pending << " change(s) lost\n";
  return 1;
}

bool GameSession::ShouldStop() const {
  if (StopSignal::Raised() || Application::IsQuitRequested()) return true;
  return cl_.seconds && Elapsed() + 1e-9 >= *cl_.seconds;
}

double GameSession::Elapsed() const { return engine_->RealTime(); }

bool GameSession::HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
