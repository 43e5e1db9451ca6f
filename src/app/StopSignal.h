// The signals that end a run: SIGINT and SIGTERM ask the game to stop at the end of a frame.
#pragma once

class StopSignal {
 public:
  // Installs the handlers; main() calls it before anything else, so a signal that arrives
  // while the game starts still ends it cleanly. SIGXFSZ is ignored: a file size limit makes a
  // write fail, and saved progress handles a failed write, instead of killing the process.
  static void Install();
  // A stop signal has arrived since Install.
  static bool Raised();
};
