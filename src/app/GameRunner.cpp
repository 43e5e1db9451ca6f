#include "app/GameRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "game/MissionRules.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"

int GameRunner::Run(const CommandLine& cl, std::ostream& out, std::ostream& err) {
  int exitCode = 0;
  std::unique_ptr<GameSession> session = GameSession::Open(cl, out, err, exitCode);
  if (!session) return exitCode;
  if (cl.autoplay) return session->Close(Autoplay(*session, cl.missions.value_or(MissionRules::Count), out, err), err);
  Engine& engine = session->GetEngine();
  while (!session->ShouldStop()) engine.Tick(kFrameSeconds);
  return session->Close(0, err);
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
