#include "platform/Debug.h"

#include <algorithm>
#include <cstdio>

namespace {

bool gEcho = true;
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

}  // namespace

void Debug::Write(LogLevel level, std::string_view text) {
  if (gEcho) {
    const char* prefix = level == LogLevel::Error ? "error: " : "info: ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  for (LogCapture* capture : Captures()) capture->records_.push_back({level, std::string(text)});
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
