#include "app/GameRunner.h"

#include <csignal>
#include <cstdlib>
#include <ostream>

#include "app/CommandLine.h"
#include "content/Scenes.h"
#include "platform/Application.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void OnStopSignal(int) { gStopSignal = 1; }

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int GameRunner::Run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  ContentOptions options;
  if (cl.scene) options.firstScene = *cl.scene;
  RegisterScenes(options);
  if (cl.scene && (!SceneManager::IsRegistered(*cl.scene) || *cl.scene == "Splash")) {
    std::string names;
    for (const std::string& n : SceneManager::RegisteredNames()) {
      if (n != "Splash") names += (names.empty() ? "" : ", ") + n;
    }
    err << "citybus: unknown scene '" << *cl.scene << "' (scenes: " << names << ")\n";
    return 2;
  }

  // Without --headless the game wants a window; until the desktop front end exists the game
  // shows its headless demo instead: the splash into the first menu.
  const bool demo = !cl.headless;
  if (demo) {
    err << (HasDisplay() ? "citybus: the window is not available in this build; running the headless demo\n"
                         : "citybus: no display found; running the headless demo\n");
  }

  std::filesystem::path dataDir = cl.dataDir ? *cl.dataDir : DataFolder::Default();
  std::string error;
  if (!DataFolder::Prepare(dataDir, error)) {
    err << "citybus: " << error << "\n";
    return 1;
  }
  DataFolder::Use(dataDir);
  std::unique_ptr<PreferenceDatabase> prefs = PreferenceDatabase::Open(dataDir / "prefs.sqlite", error);
  if (!prefs) {
    err << "citybus: " << error << "\n";
    return 1;
  }
  PreferenceStore::Use(prefs.get());
  if (cl.seed) Random::InitState(*cl.seed);
  Application::Reset();

  gStopSignal = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);

  int exitCode = 0;
  {
    Engine engine;
    bool firstMenuShown = false;
    double menuShownAt = 0;
    SceneManager::Activated().AddListener([&](const std::string& name) {
      out << "scene: " << name << std::endl;
      if (name == options.firstScene && !firstMenuShown) {
        firstMenuShown = true;
        menuShownAt = engine.RealTime();
      }
    });
    SceneManager::LoadScene("Splash");
    for (;;) {
      if (gStopSignal) break;
      if (Application::IsQuitRequested()) break;
      if (cl.seconds && engine.RealTime() + 1e-9 >= *cl.seconds) break;
      if (demo && firstMenuShown && engine.RealTime() - menuShownAt >= 1.0) break;
      engine.Tick(kFrameSeconds);
    }
  }
  PreferenceStore::Use(nullptr);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  return exitCode;
}
