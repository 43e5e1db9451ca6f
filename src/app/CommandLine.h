// What the `citybus` command line asks for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  enum class Mode { Play, Help, Version, Prefs };
  Mode mode = Mode::Play;
  bool headless = false;
  std::optional<double> seconds;             // stop after this much game time
  std::optional<std::string> scene;          // what the splash loads instead of the main menu
  std::optional<std::uint32_t> seed;         // random seed
  std::optional<std::filesystem::path> dataDir;
  std::vector<std::string> prefsArgs;        // what follows `prefs`
  std::optional<std::string> promoBase;      // http(s) address the promotion descriptors come from
  bool autoplay = false;                     // the game drives itself (Autopilot)
  std::optional<int> missions;               // --missions: completions the autoplay aims for
  bool keyboard = false;                     // --keyboard: the autoplay drives with a keyboard's keys
  bool adsReady = false;                     // the stand-in advert networks fill every request
  std::optional<std::filesystem::path> screenshot;  // PNG of the window to write, then exit
  std::optional<double> screenshotAfter;     // game seconds before the screenshot (default 3)
  std::optional<int> quality;                // --quality: graphics quality level 0..5 to start with
  std::vector<std::string> press;            // --press NAME: buttons a screenshot run presses, in turn

  // Parses argv (without the program name). On a usage error returns nullopt and sets `error`
  // to one line naming the flag or value.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
  static const char* Usage();
  // One line: the program's name and version, as `citybus --version` prints it.
  static const char* VersionLine();
};
