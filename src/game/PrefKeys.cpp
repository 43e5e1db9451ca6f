/*
 * Composes the store's keys from fixed texts and an index or action id, and passes counter changes
 * on to the store. Each key is built afresh and returned by value.
 */
#include "game/PrefKeys.h"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/PreferenceStore.h"

namespace PrefKeys {

namespace {

void AppendIndex(std::string& out, int index) {
  assert(index >= 0 && "a saved-key index is never negative");
  // Room for any 32-bit index, at most 10 digits. std::to_chars writes no terminator, so the
  // append needs the end pointer.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, index);
  out.append(digits, result.ptr);
}

}  // namespace

std::string CarKey(int vehicle) {
  std::string key(CarPrefix);
  AppendIndex(key, vehicle);
  return key;
}

std::string ControlKey(std::string_view action) { return std::string(ControlKeyPrefix).append(action); }
std::string ControlPad(std::string_view action) { return std::string(ControlPadPrefix).append(action); }

std::string BusStopKey(int stop) {
  std::string key(BusStopPrefix);
  AppendIndex(key, stop);
  return key;
}

// The index leads here, and since the suffixes in the table start with a letter, vehicles 1 and 10
// never share a key.
std::string PaintKey(int vehicle, std::string_view suffix) {
  std::string key;
  AppendIndex(key, vehicle);
  key.append(suffix);
  return key;
}

int AddToCounter(std::string_view key, int amount) { return PreferenceStore::AddInt(key, amount); }

}  // namespace PrefKeys
