/*
 * Turns a stop signal into a flag that the session polls, since a handler may do little else.
 */
#include "app/StopSignal.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t gRaised = 0;
extern "C" void OnStopSignal(int) { gRaised = 1; }
}  // namespace

void StopSignal::Install() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopSignal::Raised() { return gRaised != 0; }
