// A committed write through PreferenceDatabase next to a bare SQLite write of the same row, with
// the same table shape and pragmas, on the same disk. The store should cost under 1.5 times the
// bare write. Set CITYBUS_BENCH_DIR to choose the folder (it must not be a tmpfs, where a sync
// costs nothing); the default is /var/tmp.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("CITYBUS_BENCH_DIR");
    std::string pattern = (fs::path(base && *base ? base : "/var/tmp") / "citybus-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The bare side: the store's table shape and pragmas, one prepared statement.
class BareTable {
 public:
  explicit BareTable(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK ||
        sqlite3_exec(db_,
                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
                     " kind INTEGER NOT NULL CHECK (kind IN (0, 1)), value NOT NULL) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &stmt_,
                           nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db_);
    }
  }
  ~BareTable() {
    sqlite3_finalize(stmt_);
    sqlite3_close(db_);
  }
  const std::string& Error() const { return error_; }
  bool Write(int value) {
    sqlite3_bind_text(stmt_, 1, "Earning", -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt_, 2, 0);
    sqlite3_bind_int(stmt_, 3, value);
    const bool done = sqlite3_step(stmt_) == SQLITE_DONE;
    sqlite3_reset(stmt_);
    if (!done) error_ = sqlite3_errmsg(db_);
    return done;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  std::string error_;
};

// A committed store write and a bare write of the same row, taking turns in one loop (each
// goes first every other time), so the disk's slow moments fall on both sides alike. The
// ratio is the goal (< 1.5).
void StoreWriteVsBareSqlite(benchmark::State& state) {
  BenchDir dir;
  std::string error;
  auto db = PreferenceDatabase::Open(dir.Path() / "prefs.sqlite", error);
  if (!db) {
    state.SkipWithError(error.c_str());
    return;
  }
  BareTable bare(dir.Path() / "bare.sqlite");
  if (!bare.Error().empty()) {
    state.SkipWithError(bare.Error().c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  double storeUs = 0, bareUs = 0;
  int value = 0;
  for (auto _ : state) {
    // Alternating values: every write changes the row, so every write commits.
    const int v = ++value & 1;
    for (int k = 0; k < 2; ++k) {
      const bool storeTurn = (k == 0) == (value % 4 < 2);
      const Clock::time_point t0 = Clock::now();
      const bool ok = storeTurn ? db->SetInt("Earning", v) : bare.Write(v);
      (storeTurn ? storeUs : bareUs) += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      if (!ok) {
        state.SkipWithError(storeTurn ? "store write failed" : bare.Error().c_str());
        return;
      }
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["store_us"] = storeUs / n;
  state.counters["bare_us"] = bareUs / n;
  state.counters["ratio"] = storeUs / bareUs;
}

// A write while another process holds the store's write lock: what a frame pays instead of
// waiting for the lock. The write stays pending; the lock holder never lets go here.
void StoreWriteUnderAnotherProcesssLock(benchmark::State& state) {
  BenchDir dir;
  const fs::path file = dir.Path() / "prefs.sqlite";
  std::string error;
  auto db = PreferenceDatabase::Open(file, error);
  sqlite3* other = nullptr;
  if (!db || sqlite3_open(file.c_str(), &other) != SQLITE_OK ||
      sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    state.SkipWithError(db ? "cannot take the lock" : error.c_str());
    sqlite3_close(other);
    return;
  }
  int value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db->SetInt("Earning", ++value));
  state.counters["pending"] = static_cast<double>(db->PendingCount());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

// A write of the value the key already holds: what a zone pays on every physics step.
void StoreUnchangedWrite(benchmark::State& state) {
  auto db = PreferenceDatabase::OpenInMemory();
  db->SetInt("BusStop_2", 1);
  for (auto _ : state) benchmark::DoNotOptimize(db->SetInt("BusStop_2", 1));
}

void StoreRead(benchmark::State& state) {
  auto db = PreferenceDatabase::OpenInMemory();
  for (int i = 0; i < 200; ++i) db->SetFloat(std::to_string(i) + "RedMat", 0.5f);
  for (auto _ : state) benchmark::DoNotOptimize(db->GetFloat("117RedMat"));
}

}  // namespace

BENCHMARK(StoreWriteVsBareSqlite)->Unit(benchmark::kMicrosecond)->MinTime(4.0);
BENCHMARK(StoreWriteUnderAnotherProcesssLock)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreUnchangedWrite);
BENCHMARK(StoreRead);
