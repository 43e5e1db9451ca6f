// Pays rewards into saved counters: read the key (default 0), add, write back, all on the main
// thread within one call.
#pragma once

#include <string_view>

class Rewards {
 public:
  // Adds `amount` to the integer under `key`. A reward that is not positive pays nothing and
  // writes one error line naming `source`; a sum past the largest integer stops there, so a
  // balance never wraps to a negative one. Returns whether anything was paid.
  static bool Credit(std::string_view key, int amount, std::string_view source);
};
