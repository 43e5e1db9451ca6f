// The application: its package id, external links, quitting, network reachability; the
// screen's sleep timeout and the graphics quality level.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
 public:
  // The game's package id, as the store knows it.
  static const std::string& Identifier();
  // Opens an http or https address in the system's browser (desktop: `xdg-open` with an
  // argument vector, never a shell). Other schemes are refused with one error line.
  // Headless runs only record the address. Returns whether it was accepted.
  static bool OpenURL(std::string_view url);
  static const std::vector<std::string>& OpenedUrls();
  // Desktop runs hand links to the system; headless runs (the default) only record them.
  static void SetOpenLinksExternally(bool on);
  // The program given each external link as its one argument ("xdg-open"; tests use others).
  static void SetLinkOpener(std::string program);
  // Waits for the link openers that have ended, without blocking on those still running.
  // The engine calls it at the end of every frame.
  static void ReapLinkOpeners();

  static void Quit();
  static bool IsQuitRequested();

  static NetworkReachability InternetReachability();
  static void SetInternetReachability(NetworkReachability r);

  // Back to a fresh start (tests).
  static void Reset();
};

class Screen {
 public:
  static constexpr int NeverSleep = -1;
  static int SleepTimeout();
  static void SetSleepTimeout(int seconds);  // NeverSleep keeps the screen on
};

class QualitySettings {
 public:
  static constexpr int LevelCount = 6;  // levels 0 (fastest) to 5 (best)
  static int GetQualityLevel();
  // Out-of-range levels are clamped into 0..5.
  static void SetQualityLevel(int level);
};
