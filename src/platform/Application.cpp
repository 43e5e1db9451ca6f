#include "platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/Debug.h"

extern char** environ;

namespace {
struct AppState {
  std::vector<std::string> opened;
  bool external = false;
  bool quit = false;
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  int sleepTimeout = -2;  // the system's own setting
  int quality = 3;
  std::string linkOpener = "xdg-open";
};
AppState& State() {
  static AppState state;
  return state;
}

// Link openers started and not yet waited for. Outlives Reset: a child is reaped however the
// state was reset meanwhile.
std::vector<pid_t>& Openers() {
  static std::vector<pid_t> openers;
  return openers;
}

bool IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  // No control characters or spaces: the address goes to another program as one argument.
  return std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
  });
}
}  // namespace

const std::string& Application::Identifier() {
  static const std::string id = "com.citybus.game";
  return id;
}

bool Application::OpenURL(std::string_view url) {
  if (!IsWebAddress(url)) {
    Debug::LogError("OpenURL: refused '" + std::string(url) + "': only http and https addresses open");
    return false;
  }
  State().opened.emplace_back(url);
  Debug::Log("OpenURL: " + std::string(url));
  if (!State().external) return true;
  std::string arg(url);
  std::string program = State().linkOpener;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    Debug::LogError("OpenURL: could not start " + program);
    return false;
  }
  // The opener hands the address on and ends soon; it is waited for once it has, never
  // before (ReapLinkOpeners, each frame), so it leaves no zombie and holds up no frame.
  Openers().push_back(pid);
  ReapLinkOpeners();
  return true;
}

void Application::ReapLinkOpeners() {
  std::vector<pid_t>& openers = Openers();
  if (openers.empty()) return;
  std::erase_if(openers, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

void Application::SetLinkOpener(std::string program) { State().linkOpener = std::move(program); }

const std::vector<std::string>& Application::OpenedUrls() { return State().opened; }
void Application::SetOpenLinksExternally(bool on) { State().external = on; }
void Application::Quit() { State().quit = true; }
bool Application::IsQuitRequested() { return State().quit; }
NetworkReachability Application::InternetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { State().reachability = r; }
void Application::Reset() {
  ReapLinkOpeners();
  State() = AppState{};
}

int Screen::SleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int seconds) { State().sleepTimeout = seconds; }

int QualitySettings::GetQualityLevel() { return State().quality; }
void QualitySettings::SetQualityLevel(int level) { State().quality = std::clamp(level, 0, LevelCount - 1); }
