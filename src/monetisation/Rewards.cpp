/*
 * Checks a reward's amount before it reaches the saved counters.
 */
#include "monetisation/Rewards.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

bool Rewards::Credit(std::string_view key, int amount, std::string_view source) {
  if (amount <= 0) {
    Debug::LogError(std::string(source) + ": a reward of " + std::to_string(amount) + " is not positive; nothing paid");
    return false;
  }
  // Only amounts of 1 or more get here, so no reward can lower a balance.
  PreferenceStore::AddInt(key, amount);
  return true;
}
