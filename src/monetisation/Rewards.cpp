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
  const long long sum = static_cast<long long>(PreferenceStore::GetInt(key, 0)) + amount;
  PreferenceStore::SetInt(key, static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max())));
  return true;
}
