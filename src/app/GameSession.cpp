#include "app/GameSession.h"

#include <csignal>
#include <ostream>

#include "app/GameRunner.h"
#include "content/PromotionWidgets.h"
#include "content/Scenes.h"
#include "platform/Application.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "platform/ads/AdNetworks.h"
#include "platform/web/WebRequest.h"

namespace {
volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void OnStopSignal(int) { gStopSignal = 1; }
}  // namespace

std::unique_ptr<GameSession> GameSession::Open(const CommandLine& cl, std::ostream& out, std::ostream& err,
                                               int& exitCode) {
  std::unique_ptr<GameSession> s(new GameSession());
  s->cl_ = cl;
  ContentOptions options;
  if (cl.scene) options.firstScene = *cl.scene;
  if (cl.promoBase) options.promoBase = *cl.promoBase;
  s->firstScene_ = options.firstScene;
  RegisterScenes(options);
  if (cl.scene && (!SceneManager::IsRegistered(*cl.scene) || *cl.scene == "Splash")) {
    std::string names;
    for (const std::string& n : SceneManager::RegisteredNames()) {
      if (n != "Splash") names += (names.empty() ? "" : ", ") + n;
    }
    err << "citybus: unknown scene '" << *cl.scene << "' (scenes: " << names << ")\n";
    exitCode = 2;
    return nullptr;
  }

  std::filesystem::path dataDir = cl.dataDir ? *cl.dataDir : DataFolder::Default();
  std::string error;
  if (!DataFolder::Prepare(dataDir, error)) {
    err << "citybus: " << error << "\n";
    exitCode = 1;
    return nullptr;
  }
  DataFolder::Use(dataDir);
  s->prefs_ = PreferenceDatabase::Open(dataDir / "prefs.sqlite", error);
  if (!s->prefs_) {
    err << "citybus: " << error << "\n";
    exitCode = 1;
    return nullptr;
  }
  PreferenceStore::Use(s->prefs_.get());
  if (cl.seed) Random::InitState(*cl.seed);
  Application::Reset();
  // Only a person's game in a window reaches beyond this machine and fills every advert
  // request; headless, demo and screenshot runs (tests, machines) stay on 127.0.0.1 and see
  // adverts only with --ads-ready.
  const bool interactive = !cl.headless && !cl.screenshot && GameRunner::HasDisplay();
  WebRequest::SetLoopbackOnly(!interactive);
  AdNetworks::SetFill(cl.adsReady || interactive);
  // A house advert waits for a player to close it; without one it would never end.
  PromotionWidgets::SetHouseAdverts(interactive);

  gStopSignal = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  s->engine_ = std::make_unique<Engine>();
  SceneManager::Activated().AddListener([&out](const std::string& name) { out << "scene: " << name << std::endl; });
  SceneManager::LoadScene("Splash");
  exitCode = 0;
  return s;
}

GameSession::~GameSession() {
  engine_.reset();  // objects may still write saved progress as they go
  PreferenceStore::Use(nullptr);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

bool GameSession::ShouldStop() const {
  if (gStopSignal || Application::IsQuitRequested()) return true;
  return cl_.seconds && Elapsed() + 1e-9 >= *cl_.seconds;
}

double GameSession::Elapsed() const { return engine_->RealTime(); }
