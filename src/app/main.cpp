// citybus: the game in a window, the headless runner, and the prefs tool.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "app/PrefsTool.h"
#include "app/StopSignal.h"
#include "app/WindowFrontEnd.h"
#include "content/GalleryScene.h"
#include "platform/DataFolder.h"
#include "platform/Debug.h"

int main(int argc, char** argv) {
  // First of all: a stop signal from here on ends the run cleanly.
  StopSignal::Install();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<CommandLine> cl = CommandLine::Parse(args, error);
  if (!cl) {
    std::cerr << Debug::Escape(error) << "\n";  // the line may quote any bytes given
    return 2;
  }
  switch (cl->mode) {
    case CommandLine::Mode::Help:
      std::cout << CommandLine::Usage();
      return 0;
    case CommandLine::Mode::Version:
      std::cout << CommandLine::VersionLine();
      return 0;
    case CommandLine::Mode::Prefs:
      return RunPrefsTool(cl->prefsArgs, cl->dataDir ? *cl->dataDir : DataFolder::Default(), std::cout,
                          std::cerr);
    case CommandLine::Mode::Play:
      break;
  }
  GalleryScene::Register();
  if (!cl->headless) {
    if (GameSession::HasDisplay()) return GameRunner::Run(*cl, std::cout, std::cerr, WindowFrontEnd::Open);
    if (cl->screenshot) {
      std::cerr << "citybus: --screenshot needs a display (try xvfb-run -a citybus --screenshot ...)\n";
      return 1;
    }
    // Without a display the game plays itself, in a data folder of its own unless one was given,
    // so a demo never touches the player's progress.
    cl->autoplay = true;
    std::optional<std::filesystem::path> scratch;
    if (!cl->dataDir) {
      std::string pattern = (std::filesystem::temp_directory_path() / "citybus-demo.XXXXXX").string();
      if (!mkdtemp(pattern.data())) {
        std::cerr << "citybus: cannot make a folder for the demo in " << std::filesystem::temp_directory_path() << "\n";
        return 1;
      }
      scratch = pattern;
      cl->dataDir = *scratch;
    }
    std::cerr << "citybus: no display found; the game plays itself headless (autoplay) in " << cl->dataDir->string()
              << "\n";
    const int code = GameRunner::Run(*cl, std::cout, std::cerr);
    std::error_code ignored;
    if (scratch) std::filesystem::remove_all(*scratch, ignored);
    return code;
  }
  return GameRunner::Run(*cl, std::cout, std::cerr);
}
