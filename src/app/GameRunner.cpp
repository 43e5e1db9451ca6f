#include "app/GameRunner.h"

#include <chrono>
#include <ostream>

#include "app/Autopilot.h"
#include "app/CommandLine.h"
#include "app/FrontEnd.h"
#include "app/GameSession.h"
#include "app/HeadlessFrontEnd.h"
#include "game/ControlBindings.h"
#include "game/MissionRules.h"
#include "platform/Engine.h"

namespace {
// A screenshot run presses the buttons it was told to, in turn, a second apart, each once it
// shows and can be clicked: the way to pages behind a button.
constexpr double kFirstPressSeconds = 1.0;
constexpr double kPressIntervalSeconds = 1.0;
constexpr double kDefaultScreenshotSeconds = 3.0;
}  // namespace

int GameRunner::Run(const CommandLine& cl, std::ostream& out, std::ostream& err, const OpenWindow& openWindow) {
  int exitCode = 0;
  // The session first: a usage error (an unknown scene) is reported before any window opens.
  std::unique_ptr<GameSession> session = GameSession::Open(cl, out, err, exitCode);
  if (!session) return exitCode;
  Engine& engine = session->GetEngine();
  std::unique_ptr<FrontEnd> frontEnd;
  if (openWindow) {
    std::string error;
    frontEnd = openWindow(engine, cl, error);
    if (!frontEnd) {
      err << "citybus: " << error << "\n";
      return session->Close(1, err);
    }
  } else {
    frontEnd = std::make_unique<HeadlessFrontEnd>();
  }
  // The player's saved controls, on top of the axes the front end set.
  ControlBindings::Apply();

  // The game plays itself the same way in the window and without one; a person can watch.
  std::unique_ptr<Autopilot> pilot;
  if (cl.autoplay) {
    pilot = std::make_unique<Autopilot>(cl.missions.value_or(MissionRules::Count), out,
                                        cl.keyboard ? Autopilot::Hands::Keyboard : Autopilot::Hands::Analogue);
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const double screenshotAt = cl.screenshotAfter.value_or(kDefaultScreenshotSeconds);
  size_t nextPress = 0;
  double pressAt = kFirstPressSeconds;

  while (!session->ShouldStop()) {
    if (!frontEnd->PollInput()) break;  // the player closed the window
    const float frameSeconds = frontEnd->FrameSeconds();
    if (pilot) pilot->Frame();
    engine.Tick(frameSeconds);
    frontEnd->Draw();
    if (nextPress < cl.press.size() && session->Elapsed() >= pressAt && frontEnd->Press(cl.press[nextPress])) {
      ++nextPress;
      pressAt = session->Elapsed() + kPressIntervalSeconds;
    }
    if (cl.screenshot && session->Elapsed() + 1e-9 >= screenshotAt) {
      std::string error;
      int width = 0, height = 0;
      if (!frontEnd->WriteScreenshot(*cl.screenshot, error, width, height)) {
        err << "citybus: " << error << "\n";
        exitCode = 1;
      } else {
        out << "screenshot: " << cl.screenshot->string() << " (" << width << " x " << height << ")" << std::endl;
      }
      break;
    }
    frontEnd->Present();
    if (pilot && (pilot->Finished() || pilot->Failed())) break;
  }

  if (pilot && !cl.screenshot) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const std::string line = pilot->Summary(session->Elapsed(), wall);
    if (pilot->Failed()) {
      err << line << "\n";
      exitCode = 1;
    } else {
      out << line << std::endl;
    }
  }
  pilot.reset();
  frontEnd.reset();  // the window goes before the engine it draws
  return session->Close(exitCode, err);
}
