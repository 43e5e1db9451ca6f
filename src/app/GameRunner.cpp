#include "app/GameRunner.h"

#include <cstdlib>
#include <ostream>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"

int GameRunner::Run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  // Without --headless the game wants a window; where none can open it shows the headless
  // demo instead: the splash into the first menu.
  const bool demo = !cl.headless;
  int exitCode = 0;
  std::unique_ptr<GameSession> session = GameSession::Open(cl, out, err, exitCode);
  if (!session) return exitCode;

  Engine& engine = session->GetEngine();
  bool firstMenuShown = false;
  double menuShownAt = 0;
  SceneManager::Activated().AddListener([&](const std::string& name) {
    if (name == session->FirstScene() && !firstMenuShown) {
      firstMenuShown = true;
      menuShownAt = engine.RealTime();
    }
  });
  while (!session->ShouldStop()) {
    if (demo && firstMenuShown && engine.RealTime() - menuShownAt >= 1.0) break;
    engine.Tick(kFrameSeconds);
  }
  return 0;
}

bool GameRunner::HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
