// Debug log: one line a message, at info or error level, to stderr and to a sink tests read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Error };

struct LogRecord {
  LogLevel level;
  std::string text;
};

class Debug {
 public:
  // Writes "info: TEXT" to stderr and keeps the record while a LogCapture is alive.
  static void Log(std::string_view text);
  // Writes "error: TEXT" to stderr and keeps the record while a LogCapture is alive.
  static void LogError(std::string_view text);
  // `text` fit for one line of a terminal: each control byte (below 0x20, and 0x7f) becomes
  // \n, \r, \t or \xNN and a backslash becomes \\; everything else stays as it is. Every log
  // line goes through it; so does each error line that quotes what a user or a file gave.
  static std::string Escape(std::string_view text);
  // Turns the stderr copy off (tests that expect many lines) or on (the default).
  static void SetEchoToStderr(bool on);

 private:
  static void Write(LogLevel level, std::string_view text);
};

// Collects every log record written while it lives. Captures nest: each sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& Records() const { return records_; }
  // True when some record of that level contains `fragment`.
  bool Contains(std::string_view fragment, LogLevel level) const;
  bool ContainsError(std::string_view fragment) const { return Contains(fragment, LogLevel::Error); }
  bool ContainsInfo(std::string_view fragment) const { return Contains(fragment, LogLevel::Info); }
  int CountErrors() const;
  void Clear() { records_.clear(); }

 private:
  friend class Debug;
  std::vector<LogRecord> records_;
};
