/*
 * Looks data files up by exact name in a table linked into the program and hands out copies of
 * their bytes, so no disk read takes part.
 */
#include "content/ContentData.h"

#include <cstddef>

#include "platform/Debug.h"

struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;
};
// An extern array has no length here, so the loops below rely on this separate count.
extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

std::optional<std::string> ContentData::Read(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
    if (kEmbeddedFiles[i].name == name) return std::string(kEmbeddedFiles[i].bytes);
  }
  Debug::LogError("content: no data file named '" + std::string(name) + "'");
  return std::nullopt;
}

std::vector<std::string> ContentData::Names() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) names.emplace_back(kEmbeddedFiles[i].name);
  return names;
}
