// Saved progress: integer and float values under text keys, in a SQLite file in the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// ---- the database: one SQLite connection and an in-memory copy of every row ----
//
// Reads are answered from the copy and never touch the disk. A write that changes a value is
// committed before it returns (WAL journal, synchronous FULL); a write of the value the key
// already holds commits nothing. Main thread only.
class PreferenceDatabase {
 public:
  // Opens or creates the store file. A file that is not a database, fails its quick integrity
  // check or holds tables of another shape is moved aside with its -wal and -shm files (one
  // error line names the old and the new path) and a fresh empty store takes its place.
  // Returns null with `error` set when no store can be opened at `file` at all.
  static std::unique_ptr<PreferenceDatabase> Open(const std::filesystem::path& file,
                                                  std::string& error);
  // A store that lives in memory only: tests, and runs without a data folder. Never null.
  static std::unique_ptr<PreferenceDatabase> OpenInMemory();

  ~PreferenceDatabase();
  PreferenceDatabase(const PreferenceDatabase&) = delete;
  PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

  // The stored value; nullopt when the key is absent or holds the other kind.
  std::optional<int> GetInt(std::string_view key) const;
  std::optional<float> GetFloat(std::string_view key) const;

  // Stores `value` under `key`, replacing a value of either kind. Returns false and writes one
  // error line when the commit fails; later reads in this run still see the new value.
  bool SetInt(std::string_view key, int value);
  // A NaN is refused (false, one error line): SQLite would store it as NULL.
  bool SetFloat(std::string_view key, float value);

  // ---- for the prefs tool alone: the game never lists or removes keys ----
  struct Entry {
    std::string key;
    bool isFloat;
    int intValue;      // meaningful when !isFloat
    float floatValue;  // meaningful when isFloat
  };
  // Every key, sorted by its bytes.
  std::vector<Entry> List() const;
  // Deletes the key (an absent key is nothing to do). False and one error line on failure.
  bool Remove(std::string_view key);

  // The file this store was opened on; empty for an in-memory store.
  const std::filesystem::path& File() const { return file_; }
  // Rows SQLite has inserted, replaced or deleted through this connection since it opened:
  // tests read it to see whether a write reached the database.
  std::int64_t RowsChanged() const;

 private:
  struct Value {
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0.0f;
  };

  PreferenceDatabase(sqlite3* db, std::filesystem::path file);
  bool Prepare(std::string& error);
  bool LoadRows(std::string& error);
  bool Write(std::string_view key, const Value& value);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> rows_;
};

// ---- the store: the game's only door to saved progress ----
//
// Exactly four operations. A key never written reads as the caller's default, and so does a key
// that holds the other kind. Main thread only; no locks.
class PreferenceStore {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);

  // Engine side: chooses the database the four operations use; the caller keeps it alive until
  // it chooses another. nullptr: a process-wide in-memory database, so a test or a run that set
  // none still works.
  static void Use(PreferenceDatabase* db);
  // The database in use (never null).
  static PreferenceDatabase& Current();
};

// Design note: the file holds one table, prefs(key TEXT PRIMARY KEY, kind INTEGER, value), with
// kind 0 for an integer and 1 for a float, and user_version 1. Floats are stored as REAL, which
// holds every 32-bit float exactly. The copy in memory makes a read a map look-up and lets a
// zone write its key on every physics step without a disk sync per step.
