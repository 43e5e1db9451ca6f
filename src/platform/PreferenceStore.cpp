#include "platform/PreferenceStore.h"

#include <sqlite3.h>

#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/Debug.h"

namespace {

constexpr int KindInt = 0;
constexpr int KindFloat = 1;
constexpr int SchemaVersion = 1;
// Another process (the prefs tool beside a running game) may hold the write lock briefly.
constexpr int BusyTimeoutMilliseconds = 2000;

constexpr const char* CreateSchemaSql =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
    "  value NOT NULL"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
constexpr const char* UpsertSql = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* RemoveSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* SelectSql = "SELECT key, kind, value FROM prefs";

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
std::string Quoted(const std::filesystem::path& path) {
  std::string text;
  text.reserve(path.native().size() + 2);
  text += '\'';
  text += path.native();
  text += '\'';
  return text;
}

std::string Describe(const std::filesystem::path& file) {
  return file.empty() ? std::string("the in-memory store") : Quoted(file);
}

// True for the result codes that mean the bytes on disk are not a sound store of ours.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What opening a file found.
enum class OpenOutcome { Ok, Damaged, Failed };

// Runs one statement to completion and hands each row to `row`; returns the final result code.
template <class RowFn>
int RunQuery(sqlite3* db, const char* sql, RowFn&& row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return rc;
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

// Checks the file's structure and that it holds our table (or nothing yet). Sets `reason` and
// returns Damaged when the file must go, Failed when it cannot even be read.
OpenOutcome CheckFile(sqlite3* db, std::string& reason) {
  std::string firstProblem;
  int rc = RunQuery(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* stmt) {
    if (firstProblem.empty()) firstProblem = ColumnText(stmt, 0);
  });
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
  }
  if (firstProblem != "ok") {
    reason = "integrity check: " + firstProblem;
    return OpenOutcome::Damaged;
  }

  int version = -1;
  int objects = 0;
  std::vector<std::pair<std::string, std::string>> columns;
  rc = RunQuery(db, "PRAGMA user_version", [&](sqlite3_stmt* stmt) { version = sqlite3_column_int(stmt, 0); });
  if (rc == SQLITE_OK) {
    rc = RunQuery(db, "SELECT count(*) FROM sqlite_schema",
                  [&](sqlite3_stmt* stmt) { objects = sqlite3_column_int(stmt, 0); });
  }
  if (rc == SQLITE_OK) {
    rc = RunQuery(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* stmt) {
      columns.emplace_back(ColumnText(stmt, 1), ColumnText(stmt, 2));
    });
  }
  if (rc != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
  }
  if (objects == 0 && version == 0) return OpenOutcome::Ok;  // a new file: the schema comes next
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"key", "TEXT"}, {"kind", "INTEGER"}, {"value", ""}};
  if (version != SchemaVersion || columns != expected) {
    reason = "it holds tables of another shape";
    return OpenOutcome::Damaged;
  }
  return OpenOutcome::Ok;
}

// Opens `file` and checks it. On Ok `out` holds the open connection, else it is null.
OpenOutcome OpenChecked(const std::filesystem::path& file, sqlite3*& out, std::string& reason) {
  out = nullptr;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return OpenOutcome::Failed;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyTimeoutMilliseconds);
  // Until the file has passed its checks, closing must not checkpoint a journal into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  OpenOutcome outcome = CheckFile(db, reason);
  if (outcome == OpenOutcome::Ok && sqlite3_db_readonly(db, "main") == 1) {
    reason = "the file is read-only";
    outcome = OpenOutcome::Failed;
  }
  if (outcome != OpenOutcome::Ok) {
    sqlite3_close(db);
    return outcome;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  out = db;
  return OpenOutcome::Ok;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += std::string(suffix);
  return result;
}

// The journal files SQLite keeps beside a database. They move with it: the old file keeps its
// journal for whoever looks into it, and the fresh file never meets a journal that is not its own.
constexpr std::string_view CompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Picks "FILE.corrupt-YYYYMMDD-HHMMSS", with "-2", "-3", ... when that name or its companions
// are taken.
std::filesystem::path AsideName(const std::filesystem::path& file) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::filesystem::path base = WithSuffix(file, std::string(".corrupt-") + stamp);
  for (int counter = 1;; ++counter) {
    std::filesystem::path candidate =
        counter == 1 ? base : WithSuffix(base, std::string("-").append(std::to_string(counter)));
    std::error_code ec;
    bool taken = std::filesystem::exists(std::filesystem::symlink_status(candidate, ec));
    for (std::string_view suffix : CompanionSuffixes) {
      taken = taken || std::filesystem::exists(std::filesystem::symlink_status(WithSuffix(candidate, suffix), ec));
    }
    if (!taken) return candidate;
  }
}

// Moves `file` and its journal files to `aside`. Returns false with `error` set on failure.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::string& error) {
  std::error_code ec;
  // Journals first: should a move fail, the damaged file still holds the name, so no fresh file
  // is ever created beside a journal of the old one.
  for (std::string_view suffix : CompanionSuffixes) {
    const std::filesystem::path from = WithSuffix(file, suffix);
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
    std::filesystem::rename(from, WithSuffix(aside, suffix), ec);
    if (ec) {
      error = "cannot move " + Quoted(from) + " aside: " + ec.message();
      return false;
    }
  }
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    error = "cannot move " + Quoted(file) + " aside: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

// ---- PreferenceDatabase ----

PreferenceDatabase::PreferenceDatabase(sqlite3* db, std::filesystem::path file)
    : db_(db), file_(std::move(file)) {}

PreferenceDatabase::~PreferenceDatabase() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(remove_);
  sqlite3_close(db_);
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::Open(const std::filesystem::path& file,
                                                             std::string& error) {
  sqlite3* db = nullptr;
  std::string reason;
  OpenOutcome outcome = OpenChecked(file, db, reason);
  if (outcome == OpenOutcome::Damaged) {
    const std::filesystem::path aside = AsideName(file);
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
      error = "saved progress " + Quoted(file) + " is unusable (" + reason + ") and " + moveError;
      return nullptr;
    }
    Debug::LogError("saved progress " + Quoted(file) + " is unusable (" + reason + "); moved it aside to " +
                    Quoted(aside) + " and starting from defaults");
    outcome = OpenChecked(file, db, reason);
  }
  if (outcome != OpenOutcome::Ok) {
    error = "cannot open saved progress " + Quoted(file) + ": " + reason;
    return nullptr;
  }
  std::unique_ptr<PreferenceDatabase> store(new PreferenceDatabase(db, file));
  if (!store->Prepare(reason)) {
    error = "cannot open saved progress " + Quoted(file) + ": " + reason;
    return nullptr;
  }
  return store;
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::OpenInMemory() {
  sqlite3* db = nullptr;
  std::string reason;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
    std::unique_ptr<PreferenceDatabase> store(new PreferenceDatabase(db, {}));
    if (store->Prepare(reason)) return store;
  } else {
    reason = sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Only an exhausted memory gets here; the game cannot run without a store.
  Debug::LogError("cannot create an in-memory preference store: " + reason);
  std::abort();
}

bool PreferenceDatabase::Prepare(std::string& error) {
  auto failed = [&] {
    error = sqlite3_errmsg(db_);
    return false;
  };
  if (!file_.empty()) {
    std::string mode;
    if (RunQuery(db_, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); }) != SQLITE_OK)
      return failed();
    if (mode != "wal") {
      Debug::LogError("saved progress " + Quoted(file_) + " could not use a WAL journal (it uses '" + mode +
                      "'); each write is still committed at once");
    }
    if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  }
  if (sqlite3_exec(db_, CreateSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    error = message;
    return false;
  }
  if (sqlite3_prepare_v3(db_, UpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(db_, RemoveSql, -1, SQLITE_PREPARE_PERSISTENT, &remove_, nullptr) != SQLITE_OK) {
    return failed();
  }
  return LoadRows(error);
}

bool PreferenceDatabase::LoadRows(std::string& error) {
  int skipped = 0;
  std::string firstSkipped;
  int rc = RunQuery(db_, SelectSql, [&](sqlite3_stmt* stmt) {
    // The file is not trusted: a row keeps its place only when its kind and value fit.
    std::string key = ColumnText(stmt, 0);
    const int kind = sqlite3_column_int(stmt, 1);
    const int type = sqlite3_column_type(stmt, 2);
    Value value;
    bool fits = false;
    if (kind == KindInt && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
      fits = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
      value.intValue = static_cast<int>(v);
    } else if (kind == KindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      const double v = sqlite3_column_double(stmt, 2);
      fits = std::isinf(v) || std::fabs(v) <= static_cast<double>(FLT_MAX);
      value.isFloat = true;
      value.floatValue = fits ? static_cast<float>(v) : 0.0f;
    }
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) fits = false;
    if (fits) {
      rows_.insert_or_assign(std::move(key), value);
    } else if (skipped++ == 0) {
      firstSkipped = std::move(key);
    }
  });
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  if (skipped > 0) {
    Debug::LogError("saved progress " + Describe(file_) + ": ignored " + std::to_string(skipped) +
                    " row(s) that hold no 32-bit integer or float, the first under key '" + firstSkipped + "'");
  }
  return true;
}

std::optional<int> PreferenceDatabase::GetInt(std::string_view key) const {
  auto it = rows_.find(key);
  if (it == rows_.end() || it->second.isFloat) return std::nullopt;
  return it->second.intValue;
}

std::optional<float> PreferenceDatabase::GetFloat(std::string_view key) const {
  auto it = rows_.find(key);
  if (it == rows_.end() || !it->second.isFloat) return std::nullopt;
  return it->second.floatValue;
}

bool PreferenceDatabase::SetInt(std::string_view key, int value) {
  auto it = rows_.find(key);
  if (it != rows_.end() && !it->second.isFloat && it->second.intValue == value) return true;
  Value v;
  v.intValue = value;
  return Write(key, v);
}

bool PreferenceDatabase::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Debug::LogError("saved progress: refused to store NaN under key '" + std::string(key) + "'");
    return false;
  }
  auto it = rows_.find(key);
  // Bitwise, so that 0.0 replaces -0.0.
  if (it != rows_.end() && it->second.isFloat &&
      std::bit_cast<std::uint32_t>(it->second.floatValue) == std::bit_cast<std::uint32_t>(value)) {
    return true;
  }
  Value v;
  v.isFloat = true;
  v.floatValue = value;
  return Write(key, v);
}

bool PreferenceDatabase::Write(std::string_view key, const Value& value) {
  assert(key.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()) && "key too long");
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(upsert_, 2, value.isFloat ? KindFloat : KindInt);
  if (value.isFloat) {
    sqlite3_bind_double(upsert_, 3, static_cast<double>(value.floatValue));
  } else {
    sqlite3_bind_int(upsert_, 3, value.intValue);
  }
  const int rc = sqlite3_step(upsert_);
  std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);

  // The run goes on with the new value even when the disk refused it.
  auto it = rows_.find(key);
  if (it != rows_.end()) {
    it->second = value;
  } else {
    rows_.emplace(std::string(key), value);
  }
  if (rc != SQLITE_DONE) {
    Debug::LogError("cannot save key '" + std::string(key) + "' to " + Describe(file_) + ": " + message);
    return false;
  }
  return true;
}

std::vector<PreferenceDatabase::Entry> PreferenceDatabase::List() const {
  std::vector<Entry> entries;
  entries.reserve(rows_.size());
  for (const auto& [key, value] : rows_) entries.push_back({key, value.isFloat, value.intValue, value.floatValue});
  return entries;
}

bool PreferenceDatabase::Remove(std::string_view key) {
  sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(remove_);
  std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
  sqlite3_reset(remove_);
  sqlite3_clear_bindings(remove_);
  if (rc != SQLITE_DONE) {
    Debug::LogError("cannot remove key '" + std::string(key) + "' from " + Describe(file_) + ": " + message);
    return false;
  }
  auto it = rows_.find(key);
  if (it != rows_.end()) rows_.erase(it);
  return true;
}

std::int64_t PreferenceDatabase::RowsChanged() const { return sqlite3_total_changes64(db_); }

// ---- PreferenceStore ----

namespace {

PreferenceDatabase* gChosen = nullptr;

PreferenceDatabase& Fallback() {
  static const std::unique_ptr<PreferenceDatabase> fallback = PreferenceDatabase::OpenInMemory();
  return *fallback;
}

}  // namespace

void PreferenceStore::Use(PreferenceDatabase* db) { gChosen = db; }

PreferenceDatabase& PreferenceStore::Current() { return gChosen ? *gChosen : Fallback(); }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
  return Current().GetInt(key).value_or(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Current().SetInt(key, value); }

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  return Current().GetFloat(key).value_or(defaultValue);
}

void PreferenceStore::SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }
