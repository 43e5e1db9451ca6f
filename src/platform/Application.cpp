#include "platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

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
};
AppState& State() {
  static AppState state;
  return state;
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
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Debug::LogError("OpenURL: could not start xdg-open");
    return false;
  }
  // xdg-open returns at once after handing the address on; do not leave a zombie.
  int status = 0;
  waitpid(pid, &status, WNOHANG);
  return true;
}

const std::vector<std::string>& Application::OpenedUrls() { return State().opened; }
void Application::SetOpenLinksExternally(bool on) { State().external = on; }
void Application::Quit() { State().quit = true; }
bool Application::IsQuitRequested() { return State().quit; }
NetworkReachability Application::InternetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability r) { State().reachability = r; }
void Application::Reset() { State() = AppState{}; }

int Screen::SleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int seconds) { State().sleepTimeout = seconds; }

int QualitySettings::GetQualityLevel() { return State().quality; }
void QualitySettings::SetQualityLevel(int level) { State().quality = std::clamp(level, 0, LevelCount - 1); }
