// Saved progress: integer and float values under text keys, in a SQLite file in the data folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// ---- the database: one SQLite connection and an in-memory view of every row ----
//
// Reads are answered from the view and never touch the disk. A write that changes a value is
// committed before it returns (WAL journal, synchronous FULL); a write of the value the view
// already holds commits nothing. A write the disk refuses (full, locked by another process,
// a file size limit) is not lost: it stays pending, the view shows it, and it is committed
// with the next write, by RetryPending on a later frame or by Flush at exit, in the order the
// game made it. Main thread only.
class PreferenceDatabase {
 public:
  // Opens or creates the store file. A file that is not a database, fails its quick integrity
  // check or holds tables of another shape is moved aside with its -wal and -shm files (one
  // error line names the old and the new path) and a fresh empty store takes its place.
  // Returns null with `error` set when no store can be opened at `file` at all.
  static std::unique_ptr<PreferenceDatabase> Open(const std::filesystem::path& file,
                                                  std::string& error);
  // Opens an existing store file to read it only: nothing is created, moved or written, so it
  // works on a full disk and in a read-only folder. Writes through it fail. A damaged file
  // gives null with `error` set (the game moves it aside the next time it opens it).
  static std::unique_ptr<PreferenceDatabase> OpenReadOnly(const std::filesystem::path& file,
                                                          std::string& error);
  // A store that lives in memory only: tests, and runs without a data folder. Never null.
  static std::unique_ptr<PreferenceDatabase> OpenInMemory();

  ~PreferenceDatabase();
  PreferenceDatabase(const PreferenceDatabase&) = delete;
  PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

  // The value the game last gave the key (committed or pending); nullopt when the key is
  // absent or holds the other kind.
  std::optional<int> GetInt(std::string_view key) const;
  std::optional<float> GetFloat(std::string_view key) const;

  // Stores `value` under `key`, replacing a value of either kind. True when it is on disk
  // (inside a batch: when it was taken; the batch's end commits it). False when the commit
  // failed: one error line at the first failure, the write kept pending.
  bool SetInt(std::string_view key, int value);
  // A NaN is refused (false, one error line, nothing pending): SQLite would store it as NULL.
  bool SetFloat(std::string_view key, float value);
  // Adds `amount` to the integer under `key` (absent or a float counts as 0) as the file holds
  // it when the write commits, so a value another process wrote meanwhile is added to, not
  // overwritten. The sum stops at the 32-bit limits. Returns the new value as the view holds it.
  int AddInt(std::string_view key, int amount);

  // ---- batches: writes that belong together commit in one transaction or not at all ----
  // Paired: every BeginBatch has its EndBatch; batches nest and the outermost end commits.
  // Inside a batch reads see the batch's writes. EndBatch returns what a write returns.
  void BeginBatch();
  bool EndBatch();
  bool InBatch() const { return batchDepth_ > 0; }  // between a BeginBatch and its EndBatch

  // ---- pending writes ----
  // Tries the pending writes again, at most once per RetryInterval of wall time; a frame calls
  // it. Never waits for a lock. True when nothing is pending.
  bool RetryPending();
  // Commits whatever is pending, waiting up to `lockWait` for a lock another process holds:
  // the end of a run. True when nothing is left pending.
  bool Flush(std::chrono::milliseconds lockWait);
  // Writes made but not yet on disk. A value that replaces a pending value of the same key
  // takes its place, so a store that refuses writes for long holds about one write a key.
  std::size_t PendingCount() const;
  // Why the last commit failed; empty once a commit succeeds.
  const std::string& LastError() const { return lastError_; }
  // How long a write waits for a lock another process holds before it is left pending.
  // [Limit: >= 0] The game never waits (0, the default); the prefs tool waits 2 s.
  void SetLockWait(std::chrono::milliseconds wait);
  static constexpr std::chrono::milliseconds RetryInterval{250};

  // ---- for the prefs tool alone: the game never lists or removes keys ----
  struct Entry {
    std::string key;
    bool isFloat;
    int intValue;      // meaningful when !isFloat
    float floatValue;  // meaningful when isFloat
  };
  // Every key the view holds, sorted by its bytes.
  std::vector<Entry> List() const;
  // Deletes every row of the file, those that hold no usable value included. Returns the rows
  // deleted, or -1 with one error line on failure.
  std::int64_t RemoveAll();

  // The file this store was opened on; empty for an in-memory store.
  const std::filesystem::path& File() const { return file_; }
  // Rows SQLite has inserted, replaced or deleted through this connection since it opened:
  // tests read it to see whether a write reached the database.
  std::int64_t RowsChanged() const;
  // Called right after each commit that reached the file, with the keys it wrote. Tests use it
  // to stand in for a crash at that moment.
  void SetCommitObserver(std::function<void(const std::vector<std::string>& keys)> observer);

 private:
  struct Value {
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0.0f;
  };
  // One write as the game made it: a value to store, or an amount to add.
  struct Op {
    std::string key;
    bool add = false;
    Value value;     // a set's value
    int amount = 0;  // an add's amount
  };
  using Rows = std::map<std::string, Value, std::less<>>;

  PreferenceDatabase(sqlite3* db, std::filesystem::path file, bool readOnly);
  bool Prepare(bool createSchema, std::string& error);
  bool LoadRows(Rows& into, std::string& error);
  bool Set(std::string_view key, const Value& value);
  bool Take(Op op);
  void AddPending(Op op);
  static void Apply(const Op& op, Rows& rows);
  bool Commit();
  bool CommitFailed(const std::string& reason);
  // Runs a prepared statement that returns at most one row to its end and resets it; returns
  // the final result code (SQLITE_DONE on success) and puts the row's first column in
  // `firstColumn`.
  static int Step(sqlite3_stmt* stmt, std::int64_t* firstColumn = nullptr);
  void RebuildView();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  // A commit's own statements, prepared once: a commit is parsed no more than a bare insert.
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* dataVersion_ = nullptr;
  std::filesystem::path file_;
  bool readOnly_ = false;
  Rows stored_;  // what the file held after the last commit or load
  Rows view_;    // stored_ with every pending and open write applied
  // Writes waiting for their commit, oldest first. They all commit in one transaction, so the
  // batches they came in need no boundary here.
  std::vector<Op> pending_;
  std::vector<Op> open_;                  // writes of the batch being built
  int batchDepth_ = 0;
  std::int64_t seenVersion_ = 0;  // SQLite's counter of commits by other connections
  std::string lastError_;
  int failedAttempts_ = 0;
  std::chrono::steady_clock::time_point nextRetry_{};
  std::chrono::milliseconds lockWait_{0};
  std::function<void(const std::vector<std::string>&)> commitObserver_;
};

// ---- the store: the game's only door to saved progress ----
//
// A key never written reads as the caller's default, and so does a key that holds the other
// kind. Main thread only; no locks.
class PreferenceStore {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  // Counters and the balance: read, add and write back in one transaction against the file.
  // Returns the new value.
  static int AddInt(std::string_view key, int amount);

  // Writes that belong together (a mission's unlock and reward, a purchase's ownership and
  // price, a bus's paint) are made while a Batch lives and commit together when it ends.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PreferenceDatabase& db_;
  };

  // Engine side: chooses the database the operations use; the caller keeps it alive until it
  // chooses another. nullptr: a process-wide in-memory database, so a test or a run that set
  // none still works. Never while a Batch of the database in use lives (an assert says so).
  static void Use(PreferenceDatabase* db);
  // The database in use (never null).
  static PreferenceDatabase& Current();
};

// Design note: the file holds one table, prefs(key TEXT PRIMARY KEY, kind INTEGER, value), with
// kind 0 for an integer and 1 for a float, and user_version SchemaVersion (1, in the .cpp: a
// new file is marked with it and an opened one checked against it). Floats are stored as REAL,
// which holds every 32-bit float exactly. The view in memory makes a read a map look-up and lets a
// zone write its key on every physics step without a disk sync per step. A commit takes the
// write lock first (BEGIN IMMEDIATE) and, when another connection has committed since this one
// last looked (PRAGMA data_version), reloads the rows before it applies the pending writes: so
// an add lands on the file's latest value and the view learns what the prefs tool set.
