// A committed write through PreferenceDatabase next to a bare SQLite write of the same row, with
// the same table shape and pragmas, on the same disk. The store should cost under 1.5 times the
// bare write. Set CITYBUS_BENCH_DIR to choose the folder (it must not be a tmpfs, where a sync
// costs nothing); the default is /var/tmp.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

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

void StoreWrite(benchmark::State& state) {
  BenchDir dir;
  std::string error;
  auto db = PreferenceDatabase::Open(dir.Path() / "prefs.sqlite", error);
  if (!db) {
    state.SkipWithError(error.c_str());
    return;
  }
  int value = 0;
  for (auto _ : state) {
    // Alternating values: every write changes the row, so every write commits.
    if (!db->SetInt("Earning", ++value & 1)) {
      state.SkipWithError("write failed");
      break;
    }
  }
}

void BareSqliteWrite(benchmark::State& state) {
  BenchDir dir;
  sqlite3* db = nullptr;
  const std::string file = (dir.Path() / "bare.sqlite").string();
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                   "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
                   " kind INTEGER NOT NULL CHECK (kind IN (0, 1)), value NOT NULL) WITHOUT ROWID;",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &stmt, nullptr);
  int value = 0;
  for (auto _ : state) {
    sqlite3_bind_text(stmt, 1, "Earning", -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, 0);
    sqlite3_bind_int(stmt, 3, ++value & 1);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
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

BENCHMARK(BareSqliteWrite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(StoreWrite)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(StoreWriteUnderAnotherProcesssLock)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreUnchangedWrite);
BENCHMARK(StoreRead);
