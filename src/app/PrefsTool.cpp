/*
 * Runs one `prefs` subcommand in three steps: check the words, open the store, act and print. The
 * checks finish first, so a usage error leaves the disk as it was. The subcommand then picks how
 * the store opens, for reading alone or for writing, and a null store ends the run with its
 * message already printed. Results go to `out` as bare values or tab-separated entry lines,
 * failures to `err` as one line. Text that comes from outside is escaped on its way to a message,
 * or refused beforehand.
 */
#include "app/PrefsTool.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/DataFolder.h"
#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

namespace {

// main() returns these as the exit code of the process, so scripts may depend on the numbers.
constexpr int ExitOk = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;
// GameSession.cpp opens its store under the same name; if only one of the two changed, the tool
// would no longer show the game's progress.
constexpr std::string_view StoreFileName = "prefs.sqlite";
constexpr std::string_view Usage = "usage: citybus prefs list | get KEY | set KEY int|float VALUE | reset";

// Hands back the exit code so that a check can report and return in one statement. `problem` may
// quote raw arguments; it is escaped here, so callers pass them as they are.
int UsageError(std::ostream& err, const std::string& problem) {
  err << "citybus prefs: " << Debug::Escape(problem) << " (" << Usage << ")\n";
  return ExitUsage;
}

std::string FormatFloat(float value) {
  // to_chars writes no terminating null, so the string ends at result.ptr. Without a precision it
  // gives the shortest text that reads back exactly: 0.1f becomes 0.1.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string FormatEntry(const PreferenceDatabase::Entry& e) {
  // One line an entry, whatever bytes a key of the file holds.
  return Debug::Escape(e.key) + (e.isFloat ? "\tfloat\t" + FormatFloat(e.floatValue) : "\tint\t" + std::to_string(e.intValue));
}

// A key the list format can show on one line.
bool IsPrintableKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    // Where char is signed, a UTF-8 byte of 0x80 or more is negative and would count as below 0x20
    // without the cast. A tab or newline in a key would break the columns of `list`.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// The value of `set`, checked before anything is opened. Empty `problem` on success.
struct ParsedValue {
  bool isFloat = false;
  // isFloat tells which of the two values counts; the other stays 0.
  int intValue = 0;
  float floatValue = 0.0f;
  std::string problem;
};

// Accepts the text only if the number takes up all of it, in the C++ library's plain form: no
// leading space or plus sign, no locale. A caller must look at `problem` before using either
// value.
ParsedValue ParseValue(std::string_view kind, std::string_view text) {
  ParsedValue parsed;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (kind == "int") {
    const auto [ptr, ec] = std::from_chars(first, last, parsed.intValue);
    // from_chars also moves ptr past the digits of a number that is too large. So 3000000000 is
    // reported as out of range, while 3000000000x stops before the x and is malformed, as is 12x.
    if (ec == std::errc::result_out_of_range && ptr == last) {
      parsed.problem = "int value '" + std::string(text) + "' is outside the 32-bit range";
    } else if (ec != std::errc() || ptr != last || text.empty()) {
      parsed.problem = "malformed int value '" + std::string(text) + "'";
    }
  } else if (kind == "float") {
    parsed.isFloat = true;
    const auto [ptr, ec] = std::from_chars(first, last, parsed.floatValue);
    if (ec == std::errc::result_out_of_range && ptr == last) {
      parsed.problem = "float value '" + std::string(text) + "' is outside the 32-bit float range";
    } else if (ec != std::errc() || ptr != last || text.empty()) {
      parsed.problem = "malformed float value '" + std::string(text) + "'";
    } else if (!std::isfinite(parsed.floatValue)) {
      // from_chars reads "inf" and "nan" without an error, so they get this far and are turned
      // away here.
      parsed.problem = "float value '" + std::string(text) + "' is not a finite number";
    }
  } else {
    parsed.problem = "unknown kind '" + std::string(kind) + "': expected int or float";
  }
  return parsed;
}

// The tool waits this long for a lock a running game holds while it commits.
constexpr std::chrono::milliseconds LockWait{2000};

std::unique_ptr<PreferenceDatabase> OpenStore(const std::filesystem::path& dataDir, std::ostream& err) {
  std::string error;
  if (!DataFolder::Prepare(dataDir, error)) {
    err << "citybus prefs: " << Debug::Escape(error) << "\n";
    return nullptr;
  }
  std::unique_ptr<PreferenceDatabase> db = PreferenceDatabase::Open(dataDir / StoreFileName, error);
  if (!db) {
    err << "citybus prefs: " << Debug::Escape(error) << "\n";
    return nullptr;
  }
  db->SetLockWait(LockWait);
  return db;
}

// `list` and `get` only read: nothing is created or written, so they work on a full disk, in a
// read-only folder and beside a running game. No store file yet reads as an empty store.
std::unique_ptr<PreferenceDatabase> OpenStoreToRead(const std::filesystem::path& dataDir, std::ostream& err) {
  const std::filesystem::path file = dataDir / StoreFileName;
  std::error_code ec;
  const std::filesystem::file_status folder = std::filesystem::status(dataDir, ec);
  // A missing folder is no failure: the file is then missing too. Other errors stop here, and so
  // does a path that names something other than a folder, where ec is clear and the message uses
  // its own words.
  if ((ec && ec != std::errc::no_such_file_or_directory) ||
      (std::filesystem::exists(folder) && !std::filesystem::is_directory(folder))) {
    err << "citybus prefs: cannot read saved progress in '" << Debug::Escape(dataDir.string())
        << "': " << (ec ? ec.message() : "it is not a folder") << "\n";
    return nullptr;
  }
  // With an empty database in memory the callers need no special case: `list` prints nothing and
  // succeeds, `get` reports that the key is missing.
  if (!std::filesystem::exists(file, ec)) return PreferenceDatabase::OpenInMemory();
  std::string error;
  std::unique_ptr<PreferenceDatabase> db = PreferenceDatabase::OpenReadOnly(file, error);
  if (!db) err << "citybus prefs: " << Debug::Escape(error) << "\n";
  return db;
}

}  // namespace

int RunPrefsTool(const std::vector<std::string>& args, const std::filesystem::path& dataDir, std::ostream& out,
                 std::ostream& err) {
  if (args.empty()) return UsageError(err, "no subcommand given");
  const std::string& command = args[0];
  // The subcommand itself is not counted. The branches below compare this number before they touch
  // args[1] to args[3], which keeps those reads in bounds.
  const std::size_t operands = args.size() - 1;
  auto wrongCount = [&](std::size_t expected) {
    return UsageError(err, "'" + command + "' takes " + std::to_string(expected) + " argument(s), got " +
                               std::to_string(operands));
  };

  // Usage is checked in full before the folder or the store is touched.
  ParsedValue value;
  if (command == "list" || command == "reset") {
    if (operands != 0) return wrongCount(0);
  } else if (command == "get") {
    if (operands != 1) return wrongCount(1);
  } else if (command == "set") {
    if (operands != 3) return wrongCount(3);
    if (!IsPrintableKey(args[1])) return UsageError(err, "key '" + args[1] + "' is empty or holds control characters");
    value = ParseValue(args[2], args[3]);
    if (!value.problem.empty()) return UsageError(err, value.problem);
  } else {
    return UsageError(err, "unknown subcommand '" + command + "'");
  }

  const bool readOnly = command == "list" || command == "get";
  std::unique_ptr<PreferenceDatabase> db = readOnly ? OpenStoreToRead(dataDir, err) : OpenStore(dataDir, err);
  if (!db) return ExitFailure;
  // Escaped once here, so the messages below print it as it stands.
  const std::string storeName = Debug::Escape((dataDir / StoreFileName).string());

  if (command == "list") {
    for (const PreferenceDatabase::Entry& e : db->List()) out << FormatEntry(e) << "\n";
    return ExitOk;
  }
  if (command == "get") {
    // The command names no type, so int is tried first and float only when that gives nothing.
    if (const std::optional<int> i = db->GetInt(args[1])) {
      out << *i << "\n";
      return ExitOk;
    }
    if (const std::optional<float> f = db->GetFloat(args[1])) {
      out << FormatFloat(*f) << "\n";
      return ExitOk;
    }
    err << "citybus prefs: no key '" << Debug::Escape(args[1]) << "' in '" << storeName << "'\n";
    return ExitFailure;
  }
  if (command == "set") {
    const bool saved =
        value.isFloat ? db->SetFloat(args[1], value.floatValue) : db->SetInt(args[1], value.intValue);
    if (!saved) {
      // The key goes out unescaped because IsPrintableKey has already refused control characters
      // in it.
      err << "citybus prefs: cannot save key '" << args[1] << "' to '" << storeName << "' ("
          << Debug::Escape(db->LastError()) << ")\n";
      return ExitFailure;
    }
    out << FormatEntry({args[1], value.isFloat, value.intValue, value.floatValue}) << "\n";
    return ExitOk;
  }
  // reset: every row goes, those the game cannot read included.
  const std::vector<PreferenceDatabase::Entry> entries = db->List();
  // The entries were listed beforehand because nothing is left to list after this. They are
  // printed only once the removal has succeeded, so the output never claims a key that is still
  // there.
  const std::int64_t removed = db->RemoveAll();
  if (removed < 0) {
    err << "citybus prefs: cannot remove the keys of '" << storeName << "'\n";
    return ExitFailure;
  }
  for (const PreferenceDatabase::Entry& e : entries) out << FormatEntry(e) << "\n";
  // RemoveAll counts rows, List gives the readable ones: 5 removed with 3 listed leaves 2 to
  // mention.
  const std::int64_t unreadable = removed - static_cast<std::int64_t>(entries.size());
  if (unreadable > 0) out << "(and " << unreadable << " row(s) that held no readable value)\n";
  return ExitOk;
}
