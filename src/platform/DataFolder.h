// The data folder: where saved progress and downloaded caches live, and its files by name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every failure below is one error line and a false or nullopt result; nothing throws.
// A file name is a plain name inside the folder: one that is empty, ".", "..", or holds a "/"
// (so also every absolute path) is refused. Main thread only.
class DataFolder {
 public:
  // $XDG_DATA_HOME/citybus when that variable holds an absolute path, else
  // $HOME/.local/share/citybus; empty when neither variable names a folder.
  static std::filesystem::path Default();
  // Creates `dir` and its parents and checks that a file can be written there. Returns false
  // with `error` naming the folder otherwise; writes no log line (the caller reports `error`).
  static bool Prepare(const std::filesystem::path& dir, std::string& error);

  // Chooses the folder the file operations below work in (Prepare it first).
  static void Use(const std::filesystem::path& dir);
  // The folder in use; empty until Use.
  static const std::filesystem::path& Path();

  // ---- files by name inside the folder ----
  static bool Exists(std::string_view name);
  static std::optional<std::string> ReadText(std::string_view name);
  // The same for a file of at most `maxBytes`: a larger one is refused before any of it is read.
  static std::optional<std::string> ReadText(std::string_view name, std::size_t maxBytes);
  static std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view name);
  // Writes go to a temporary file in the folder, are flushed to the disk and renamed over the
  // name, so a crash leaves either the old file or the whole new one, never half a file.
  static bool WriteText(std::string_view name, std::string_view text);
  static bool WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes);
  // The same through a temporary file and a rename, without the flushes to the disk (which can
  // hold a frame for milliseconds): a crash of the game still leaves the old file or the whole
  // new one, a power loss may leave an empty one. For downloaded caches, fetched again when
  // they do not read.
  static bool WriteCacheText(std::string_view name, std::string_view text);
  static bool WriteCacheBytes(std::string_view name, std::span<const std::uint8_t> bytes);
  // Removes the file; a file that is not there is a failure too.
  static bool Delete(std::string_view name);

  // True for a name the file operations accept.
  static bool IsPlainName(std::string_view name);
  // `path` between single quotes, as every error line about a file of the game quotes it.
  static std::string Quoted(const std::filesystem::path& path);
};
