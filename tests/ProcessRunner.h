// Runs the game's binary as a real process and collects its exit code and output.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exitCode = -1;     // -1 when it did not exit on its own
  int signal = 0;        // the signal that ended it, if any
  std::string out;
  std::string err;
  bool timedOut = false;
};

// Runs `args` (args[0] is the program). Kills it with SIGKILL after `timeoutSeconds`. When
// `signalAfterSeconds` > 0, sends `signalToSend` once that long after the start.
ProcessResult RunProcess(const std::vector<std::string>& args, double timeoutSeconds = 60,
                         double signalAfterSeconds = 0, int signalToSend = 0);

// Lines of a text, without their line ends; no empty last line.
std::vector<std::string> Lines(const std::string& text);
