/*
 * Turns each message into one escaped line, prints it to stderr unless the echo is off, and
 * appends it to every living LogCapture. Captures register themselves in a shared list on
 * construction and leave it on destruction, so Write needs no knowledge of who listens.
 */
#include "platform/Debug.h"

#include <algorithm>
#include <cstdio>

namespace {

bool gEcho = true;
// A function-local static is built on first use, so logging works even during the start-up of
// other static objects.
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

}  // namespace

std::string Debug::Escape(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass as control bytes;
    // unsigned, UTF-8 text stays intact.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      // One hex digit for each half: 0x1b gives 1 and b, so "\x1b".
      out += Hex[byte >> 4];
      out += Hex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

void Debug::Write(LogLevel level, std::string_view raw) {
  // A key, a file name or a download may hold anything; a log line stays one printable line.
  const std::string text = Escape(raw);
  if (gEcho) {
    const char* prefix = level == LogLevel::Error ? "error: " : "info: ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  // Captures get the escaped text without the prefix, even with the echo off.
  for (LogCapture* capture : Captures()) capture->records_.push_back({level, text});
}

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }
void Debug::SetEchoToStderr(bool on) { gEcho = on; }

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() { std::erase(Captures(), this); }

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
  return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.level == level && r.text.find(fragment) != std::string::npos;
  });
}

int LogCapture::CountErrors() const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                        [](const LogRecord& r) { return r.level == LogLevel::Error; }));
}
