// Any text fed to the promotion descriptor parser: it must never crash, and what it gives back
// keeps its promises. A failure is exactly one "Json parse error" line; a descriptor holds at
// most kMaxApps apps and counts them right.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "monetisation/PromoDescriptor.h"
#include "platform/Debug.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Debug::SetEchoToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LogCapture log;
  const std::optional<PromoDescriptor> descriptor = PromoDescriptor::Parse(text, "Fuzz: ");
  if (!descriptor) {
    if (log.Records().size() != 1 || log.Records()[0].text != "Fuzz: Json parse error") __builtin_trap();
    return 0;
  }
  if (descriptor->AppsCount < 0 || descriptor->AppsCount > PromoDescriptor::kMaxApps ||
      descriptor->AppsCount != static_cast<int>(descriptor->Items.size())) {
    __builtin_trap();
  }
  return 0;
}
