/*
 * Does file work for plain names inside one process-wide folder, with POSIX calls whose errno
 * supplies the reason for a failure. Resolve gates each operation on a file: it checks the name
 * and that a folder is in use, then yields the full path. Reads go through ReadFile into
 * ReadWhole; writes go through WriteFile, which fills a temporary file and renames it over the
 * target. Prepare works on the path it is given, so it can run before Use, and hands its error
 * back as text.
 */
#include "platform/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/Debug.h"

namespace {

// Resolve takes an empty path to mean that no folder was chosen, so no operation falls back to the
// working directory.
std::filesystem::path gFolder;

std::string ErrnoText(int error) { return std::strerror(error); }

// Negative, so it cannot be mistaken for 0 or for an errno, which is positive.
constexpr int kTooLarge = -1;  // ReadWhole's result for a file over its byte limit

// Reads the whole of a regular file into `out`. Returns 0, kTooLarge for a file of more than
// `maxBytes` (seen before anything is read, or while reading one that grows), or the errno of
// the failure.
template <class Buffer>
int ReadWhole(const std::filesystem::path& file, Buffer& out, std::size_t maxBytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return error;
  }
  // A folder opens without complaint under O_RDONLY, so the kind is checked here, on the
  // descriptor that is then read.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return kTooLarge;
  }
  out.clear();
  out.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[16384];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    // The subtraction cannot wrap, as a chunk is added only when it fits. With maxBytes 20000 and
    // 16384 bytes held, 3616 may still come; a read of 4000 clears the buffer and returns
    // kTooLarge.
    if (static_cast<std::size_t>(got) > maxBytes - out.size()) {
      ::close(fd);
      out.clear();
      return kTooLarge;
    }
    out.insert(out.end(), chunk, chunk + got);
  }
  ::close(fd);
  return 0;
}

// Returns 0 or an errno. write may take fewer bytes than asked, so the loop goes on from where it
// stopped; a size of 0 succeeds without a call.
int WriteWhole(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, at, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    at += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

// Flushes the folder's entry list, so that a rename into it survives a power loss.
int SyncFolder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL ? 0 : error;  // some file systems cannot sync a folder; nothing to do then
}

// Checks `name` and the folder in use; returns the file's full path, or empty after one error line.
std::filesystem::path Resolve(std::string_view name, std::string_view action) {
  if (!DataFolder::IsPlainName(name)) {
    Debug::LogError("data folder: refused to " + std::string(action) + " '" + std::string(name) +
                    "': not a plain file name");
    return {};
  }
  if (gFolder.empty()) {
    Debug::LogError("data folder: cannot " + std::string(action) + " '" + std::string(name) +
                    "': no data folder is in use");
    return {};
  }
  // An absolute right-hand side would replace gFolder here; IsPlainName has already refused any
  // name with a slash.
  return gFolder / std::string(name);
}

// An empty file gives an empty buffer, which callers can tell from the nullopt of a failure.
template <class Buffer>
std::optional<Buffer> ReadFile(std::string_view name, std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) {
  const std::filesystem::path file = Resolve(name, "read");
  if (file.empty()) return std::nullopt;
  Buffer buffer;
  if (const int error = ReadWhole(file, buffer, maxBytes); error != 0) {
    Debug::LogError("cannot read " + DataFolder::Quoted(file) + ": " +
                    (error == kTooLarge ? "larger than the " + std::to_string(maxBytes) + " bytes allowed"
                                        : ErrnoText(error)));
    return std::nullopt;
  }
  return buffer;
}

// `flush`: to the disk before and after the rename (saved state); off for caches.
bool WriteFile(std::string_view name, const void* data, std::size_t size, bool flush = true) {
  const std::filesystem::path file = Resolve(name, "write");
  if (file.empty()) return false;
  // The temporary file sits in the same folder because rename cannot cross file systems. For
  // "save.txt" the pattern is ".save.txt.tmp-XXXXXX"; mkostemp replaces the X's inside `temp`,
  // which then holds the real name.
  std::string tempName(".");
  tempName.append(name).append(".tmp-XXXXXX");
  std::string temp = (gFolder / tempName).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    Debug::LogError("cannot write " + DataFolder::Quoted(file) + ": cannot create a temporary file: " + ErrnoText(errno));
    return false;
  }
  int error = WriteWhole(fd, data, size);
  // The bytes must reach the disk before the rename, or a power loss could leave the new name on
  // an empty file. Later steps keep the first error, and close is checked since it can report a
  // late write failure.
  if (error == 0 && flush && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
  // Whatever failed, the rename did not happen, so the old file is still whole under its name.
  if (error != 0) {
    ::unlink(temp.c_str());
    Debug::LogError("cannot write " + DataFolder::Quoted(file) + ": " + ErrnoText(error));
    return false;
  }
  // The new content is already in place by now; false here means only that it may not outlast a
  // power loss.
  if (const int syncError = flush ? SyncFolder(gFolder) : 0; syncError != 0) {
    Debug::LogError("wrote " + DataFolder::Quoted(file) + " but cannot flush its folder: " + ErrnoText(syncError));
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path DataFolder::Default() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base-directory rules say.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "citybus";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "citybus";
  return {};
}

bool DataFolder::Prepare(const std::filesystem::path& dir, std::string& error) {
  if (dir.empty()) {
    error = "no data folder: neither XDG_DATA_HOME nor HOME names one (choose one with --data-dir DIR)";
    return false;
  }
  std::error_code ec;
  // `ec` only words the message. Whether the folder is there afterwards decides, so one that
  // already existed passes.
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) {
    error = "cannot create the data folder " + Quoted(dir) + ": " +
            (ec ? ec.message() : std::string("a file of that name is in the way"));
    return false;
  }
  // Writing a real byte also finds a read-only mount, which permission bits would not show.
  std::string probe = (dir / ".citybus-probe-XXXXXX").string();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write in the data folder " + Quoted(dir) + ": " + ErrnoText(errno);
    return false;
  }
  const int writeError = WriteWhole(fd, "x", 1);
  ::close(fd);
  ::unlink(probe.c_str());
  if (writeError != 0) {
    error = "cannot write in the data folder " + Quoted(dir) + ": " + ErrnoText(writeError);
    return false;
  }
  return true;
}

void DataFolder::Use(const std::filesystem::path& dir) { gFolder = dir; }

const std::filesystem::path& DataFolder::Path() { return gFolder; }

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
std::string DataFolder::Quoted(const std::filesystem::path& path) {
  std::string text;
  text.reserve(path.native().size() + 2);
  text += '\'';
  text += path.native();
  text += '\'';
  return text;
}

// A zero byte is refused because c_str() would end the name there: "a", zero, "b" would open "a".
// Names that start with a dot, such as ".hidden", pass.
bool DataFolder::IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// A folder of that name gives false, and so does a failed lookup, without an error line; only a
// refusal by Resolve logs one.
bool DataFolder::Exists(std::string_view name) {
  const std::filesystem::path file = Resolve(name, "look for");
  if (file.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

std::optional<std::string> DataFolder::ReadText(std::string_view name) { return ReadFile<std::string>(name); }

std::optional<std::string> DataFolder::ReadText(std::string_view name, std::size_t maxBytes) {
  return ReadFile<std::string>(name, maxBytes);
}

std::optional<std::vector<std::uint8_t>> DataFolder::ReadBytes(std::string_view name) {
  return ReadFile<std::vector<std::uint8_t>>(name);
}

bool DataFolder::WriteText(std::string_view name, std::string_view text) {
  return WriteFile(name, text.data(), text.size());
}

bool DataFolder::WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
  return WriteFile(name, bytes.data(), bytes.size());
}

bool DataFolder::WriteCacheText(std::string_view name, std::string_view text) {
  return WriteFile(name, text.data(), text.size(), false);
}

bool DataFolder::WriteCacheBytes(std::string_view name, std::span<const std::uint8_t> bytes) {
  return WriteFile(name, bytes.data(), bytes.size(), false);
}

bool DataFolder::Delete(std::string_view name) {
  const std::filesystem::path file = Resolve(name, "delete");
  if (file.empty()) return false;
  if (::unlink(file.c_str()) != 0) {
    Debug::LogError("cannot delete " + Quoted(file) + ": " + ErrnoText(errno));
    return false;
  }
  return true;
}
