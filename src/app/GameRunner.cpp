#include "app/GameRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/Autopilot.h"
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
  if (cl.autoplay) return Autoplay(*session, cl.missions.value_or(15), out, err);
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

int GameRunner::Autoplay(GameSession& session, int missions, std::ostream& out, std::ostream& err) {
  Engine& engine = session.GetEngine();
  Autopilot pilot(missions, out);
  const auto wallStart = std::chrono::steady_clock::now();
  while (!pilot.Finished() && !pilot.Failed() && !session.ShouldStop()) {
    pilot.Frame();
    engine.Tick(kFrameSeconds);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const std::string line = pilot.Summary(session.Elapsed(), wall);
  if (pilot.Failed()) {
    err << line << "\n";
    return 1;
  }
  out << line << "\n";
  out.flush();
  return 0;
}

bool GameRunner::HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
