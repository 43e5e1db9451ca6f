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

#include "platform/DataFolder.h"
#include "platform/Debug.h"

namespace {

constexpr int KindInt = 0;
constexpr int KindFloat = 1;
constexpr int SchemaVersion = 1;
// Opening and checking a file happens before the first frame, so it may wait a little for a
// lock another process holds (the prefs tool beside a starting game).
constexpr int OpenLockWaitMilliseconds = 2000;

// The schema of a new file, marked with SchemaVersion, which opening a file checks.
std::string CreateSchemaSql() {
  return "BEGIN IMMEDIATE;"
         "CREATE TABLE IF NOT EXISTS prefs ("
         "  key TEXT PRIMARY KEY NOT NULL,"
         "  kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
         "  value NOT NULL"
         ") WITHOUT ROWID;"
         "PRAGMA user_version = " +
         std::to_string(SchemaVersion) + ";COMMIT;";
}
constexpr const char* UpsertSql = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
constexpr const char* RemoveAllSql = "DELETE FROM prefs";
constexpr const char* SelectSql = "SELECT key, kind, value FROM prefs";

constexpr auto Quoted = &DataFolder::Quoted;  // error lines quote a path as the data folder's do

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

// `file` as an SQLite URI that opens it immutable: read without any lock or journal file.
std::string ImmutableUri(const std::filesystem::path& file) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.native()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      uri += '%';
      uri += Hex[c >> 4];
      uri += Hex[c & 0xf];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(file, ec));
}

// Opens `file` and checks it. On Ok `out` holds the open connection, else it is null. Read-only,
// nothing is created: a file with no journal beside it (no game has it open) is read immutable,
// so that not even SQLite's shared-memory file appears on a full disk or in a read-only folder.
OpenOutcome OpenChecked(const std::filesystem::path& file, bool readOnly, sqlite3*& out, std::string& reason) {
  out = nullptr;
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  if (!readOnly) {
    rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  } else if (Exists(std::filesystem::path(file) += "-wal")) {
    rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  } else {
    rc = sqlite3_open_v2(ImmutableUri(file).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  }
  if (rc != SQLITE_OK) {
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return OpenOutcome::Failed;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, OpenLockWaitMilliseconds);
  // Until the file has passed its checks, closing must not checkpoint a journal into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  OpenOutcome outcome = CheckFile(db, reason);
  if (outcome == OpenOutcome::Ok && !readOnly && sqlite3_db_readonly(db, "main") == 1) {
    reason = "the file is read-only";
    outcome = OpenOutcome::Failed;
  }
  if (outcome != OpenOutcome::Ok) {
    sqlite3_close(db);
    return outcome;
  }
  if (!readOnly) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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

namespace {

int ClampedSum(int base, int amount) {
  const std::int64_t sum = std::int64_t{base} + amount;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace

PreferenceDatabase::PreferenceDatabase(sqlite3* db, std::filesystem::path file, bool readOnly)
    : db_(db), file_(std::move(file)), readOnly_(readOnly) {}

PreferenceDatabase::~PreferenceDatabase() {
  assert(batchDepth_ == 0 && "a batch was still open when the store closed");
  // A last try for what is still pending; whoever needed to know has called Flush.
  if (!pending_.empty()) Commit();
  for (sqlite3_stmt* stmt : {upsert_, begin_, commit_, dataVersion_}) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::Open(const std::filesystem::path& file,
                                                             std::string& error) {
  sqlite3* db = nullptr;
  std::string reason;
  OpenOutcome outcome = OpenChecked(file, false, db, reason);
  if (outcome == OpenOutcome::Damaged) {
    const std::filesystem::path aside = AsideName(file);
    std::string moveError;
    if (!MoveAside(file, aside, moveError)) {
      error = "saved progress " + Quoted(file) + " is unusable (" + reason + ") and " + moveError;
      return nullptr;
    }
    Debug::LogError("saved progress " + Quoted(file) + " is unusable (" + reason + "); moved it aside to " +
                    Quoted(aside) + " and starting from defaults");
    outcome = OpenChecked(file, false, db, reason);
  }
  if (outcome != OpenOutcome::Ok) {
    error = "cannot open saved progress " + Quoted(file) + ": " + reason;
    return nullptr;
  }
  std::unique_ptr<PreferenceDatabase> store(new PreferenceDatabase(db, file, false));
  if (!store->Prepare(true, reason)) {
    error = "cannot open saved progress " + Quoted(file) + ": " + reason;
    return nullptr;
  }
  return store;
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::OpenReadOnly(const std::filesystem::path& file,
                                                                     std::string& error) {
  sqlite3* db = nullptr;
  std::string reason;
  const OpenOutcome outcome = OpenChecked(file, true, db, reason);
  if (outcome == OpenOutcome::Damaged) {
    error = "saved progress " + Quoted(file) + " is unusable (" + reason + ")";
    return nullptr;
  }
  if (outcome != OpenOutcome::Ok) {
    error = "cannot open saved progress " + Quoted(file) + ": " + reason;
    return nullptr;
  }
  std::unique_ptr<PreferenceDatabase> store(new PreferenceDatabase(db, file, true));
  if (!store->Prepare(false, reason)) {
    error = "cannot read saved progress " + Quoted(file) + ": " + reason;
    return nullptr;
  }
  return store;
}

std::unique_ptr<PreferenceDatabase> PreferenceDatabase::OpenInMemory() {
  sqlite3* db = nullptr;
  std::string reason;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
    std::unique_ptr<PreferenceDatabase> store(new PreferenceDatabase(db, {}, false));
    if (store->Prepare(true, reason)) return store;
  } else {
    reason = sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Only an exhausted memory gets here; the game cannot run without a store.
  Debug::LogError("cannot create an in-memory preference store: " + reason);
  std::abort();
}

bool PreferenceDatabase::Prepare(bool createSchema, std::string& error) {
  auto failed = [&] {
    error = sqlite3_errmsg(db_);
    return false;
  };
  if (!file_.empty() && !readOnly_) {
    std::string mode;
    if (RunQuery(db_, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); }) != SQLITE_OK)
      return failed();
    if (mode != "wal") {
      Debug::LogError("saved progress " + Quoted(file_) + " could not use a WAL journal (it uses '" + mode +
                      "'); each write is still committed at once");
    }
    if (sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) return failed();
  }
  // A store that already holds the table is only read here: opening it never waits for a lock
  // nor needs room on the disk.
  int tables = 0;
  if (RunQuery(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
               [&](sqlite3_stmt* s) { tables = sqlite3_column_int(s, 0); }) != SQLITE_OK) {
    return failed();
  }
  if (tables == 0 && createSchema) {
    if (sqlite3_exec(db_, CreateSchemaSql().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::string message = sqlite3_errmsg(db_);
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      error = message;
      return false;
    }
  }
  if (tables == 0 && !createSchema) return true;  // an empty database file: nothing saved yet
  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {UpsertSql, &upsert_}, {"BEGIN IMMEDIATE", &begin_}, {"COMMIT", &commit_}, {"PRAGMA data_version", &dataVersion_}};
  for (const auto& [sql, stmt] : statements) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) return failed();
  }
  if (!LoadRows(stored_, error)) return false;
  view_ = stored_;
  Step(dataVersion_, &seenVersion_);
  sqlite3_busy_timeout(db_, static_cast<int>(lockWait_.count()));
  return true;
}

bool PreferenceDatabase::LoadRows(Rows& into, std::string& error) {
  into.clear();
  int skipped = 0;
  std::string firstSkipped;
  int rc = RunQuery(db_, SelectSql, [&](sqlite3_stmt* stmt) {
    // The file is not trusted: a row keeps its place only when its key is text and its kind and
    // value fit. Each column's type is read before anything converts it.
    const bool textKey = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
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
    if (textKey && fits) {
      into.insert_or_assign(ColumnText(stmt, 0), value);
    } else if (skipped++ == 0) {
      firstSkipped = textKey ? "under key '" + ColumnText(stmt, 0) + "'" : "under a key that is not text";
    }
  });
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  if (skipped > 0) {
    Debug::LogError("saved progress " + Describe(file_) + ": ignored " + std::to_string(skipped) +
                    " row(s) that hold no 32-bit integer or float, the first " + firstSkipped);
  }
  return true;
}

std::optional<int> PreferenceDatabase::GetInt(std::string_view key) const {
  auto it = view_.find(key);
  if (it == view_.end() || it->second.isFloat) return std::nullopt;
  return it->second.intValue;
}

std::optional<float> PreferenceDatabase::GetFloat(std::string_view key) const {
  auto it = view_.find(key);
  if (it == view_.end() || !it->second.isFloat) return std::nullopt;
  return it->second.floatValue;
}

bool PreferenceDatabase::SetInt(std::string_view key, int value) {
  Value v;
  v.intValue = value;
  return Set(key, v);
}

bool PreferenceDatabase::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Debug::LogError("saved progress: refused to store NaN under key '" + std::string(key) + "'");
    return false;
  }
  Value v;
  v.isFloat = true;
  v.floatValue = value;
  return Set(key, v);
}

bool PreferenceDatabase::Set(std::string_view key, const Value& value) {
  auto it = view_.find(key);
  // Floats compare bitwise, so that 0.0 replaces -0.0.
  const bool same = it != view_.end() && it->second.isFloat == value.isFloat &&
                    (value.isFloat ? std::bit_cast<std::uint32_t>(it->second.floatValue) ==
                                         std::bit_cast<std::uint32_t>(value.floatValue)
                                   : it->second.intValue == value.intValue);
  if (same) {
    // Nothing new; a zone may write its key on every physics step, so what waits is tried again
    // at the pace of the retries, not at once.
    return batchDepth_ > 0 || RetryPending();
  }
  Op op;
  op.key = std::string(key);
  op.value = value;
  return Take(std::move(op));
}

int PreferenceDatabase::AddInt(std::string_view key, int amount) {
  if (amount != 0) {
    Op op;
    op.key = std::string(key);
    op.add = true;
    op.amount = amount;
    Take(std::move(op));
  }
  return GetInt(key).value_or(0);
}

void PreferenceDatabase::Apply(const Op& op, Rows& rows) {
  auto it = rows.find(op.key);
  if (it == rows.end()) it = rows.emplace(op.key, Value{}).first;
  Value& v = it->second;
  if (op.add) {
    const int base = v.isFloat ? 0 : v.intValue;
    v = Value{};
    v.intValue = ClampedSum(base, op.amount);
  } else {
    v = op.value;
  }
}

bool PreferenceDatabase::Take(Op op) {
  assert(op.key.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max()) && "key too long");
  if (readOnly_) {
    Debug::LogError("cannot save key '" + op.key + "' to " + Describe(file_) + ": it was opened to be read only");
    return false;
  }
  Apply(op, view_);
  if (batchDepth_ > 0) {
    open_.push_back(std::move(op));
    return true;
  }
  AddPending(std::move(op));
  return Commit();
}

void PreferenceDatabase::AddPending(Op op) {
  if (!op.add) std::erase_if(pending_, [&](const Op& earlier) { return earlier.key == op.key; });
  pending_.push_back(std::move(op));
}

void PreferenceDatabase::BeginBatch() { ++batchDepth_; }

bool PreferenceDatabase::EndBatch() {
  assert(batchDepth_ > 0 && "EndBatch without BeginBatch");
  if (batchDepth_ == 0 || --batchDepth_ > 0) return true;
  if (open_.empty()) return RetryPending();
  for (Op& op : open_) AddPending(std::move(op));
  open_.clear();
  return Commit();
}

bool PreferenceDatabase::RetryPending() {
  if (pending_.empty()) return true;
  if (batchDepth_ > 0 || std::chrono::steady_clock::now() < nextRetry_) return false;
  return Commit();
}

bool PreferenceDatabase::Flush(std::chrono::milliseconds lockWait) {
  if (pending_.empty()) return true;
  if (batchDepth_ > 0) return false;
  sqlite3_busy_timeout(db_, static_cast<int>(lockWait.count()));
  const bool saved = Commit();
  sqlite3_busy_timeout(db_, static_cast<int>(lockWait_.count()));
  return saved;
}

std::size_t PreferenceDatabase::PendingCount() const { return pending_.size(); }

void PreferenceDatabase::SetLockWait(std::chrono::milliseconds wait) {
  lockWait_ = std::max(wait, std::chrono::milliseconds{0});
  sqlite3_busy_timeout(db_, static_cast<int>(lockWait_.count()));
}

bool PreferenceDatabase::Commit() {
  assert(batchDepth_ == 0 && "a commit inside a batch would split it");
  if (pending_.empty()) return true;
  if (Step(begin_) != SQLITE_DONE) return CommitFailed(sqlite3_errmsg(db_));
  // Holding the write lock, learn what other connections committed since the last look.
  std::int64_t version = -1;
  if (Step(dataVersion_, &version) != SQLITE_DONE) return CommitFailed(sqlite3_errmsg(db_));
  if (version != seenVersion_) {
    Rows fresh;
    std::string error;
    if (!LoadRows(fresh, error)) return CommitFailed(error);
    stored_ = std::move(fresh);
    seenVersion_ = version;
    RebuildView();  // the view learns it even should this commit fail
  }
  // The final value of each key this commit writes, the file's value as the base of an add.
  Rows changed;
  for (const Op& op : pending_) {
    if (changed.find(op.key) == changed.end()) {
      auto stored = stored_.find(op.key);
      if (stored != stored_.end()) changed.emplace(op.key, stored->second);
    }
    Apply(op, changed);
  }
  for (const auto& [key, value] : changed) {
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
    if (rc != SQLITE_DONE) return CommitFailed(message);
  }
  if (Step(commit_) != SQLITE_DONE) return CommitFailed(sqlite3_errmsg(db_));

  std::vector<std::string> keys;
  keys.reserve(changed.size());
  for (auto& [key, value] : changed) {
    stored_.insert_or_assign(key, value);
    keys.push_back(key);
  }
  pending_.clear();
  for (const auto& [key, value] : changed) view_.insert_or_assign(key, value);
  if (failedAttempts_ > 0) {
    Debug::Log("saved progress " + Describe(file_) + " written after " + std::to_string(failedAttempts_) +
               " failed attempt(s)");
  }
  failedAttempts_ = 0;
  lastError_.clear();
  if (commitObserver_) commitObserver_(keys);
  return true;
}

bool PreferenceDatabase::CommitFailed(const std::string& reason) {
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (failedAttempts_ == 0) {
    const std::size_t count = PendingCount();
    Debug::LogError("cannot save " + std::to_string(count) + " change(s) (key '" + pending_.front().key +
                    "' first) to " + Describe(file_) + ": " + reason + "; keeping them to try again");
  }
  ++failedAttempts_;
  lastError_ = reason;
  nextRetry_ = std::chrono::steady_clock::now() + RetryInterval;
  return false;
}

int PreferenceDatabase::Step(sqlite3_stmt* stmt, std::int64_t* firstColumn) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    if (firstColumn) *firstColumn = sqlite3_column_int64(stmt, 0);
    rc = sqlite3_step(stmt);
  }
  sqlite3_reset(stmt);
  return rc;
}

void PreferenceDatabase::RebuildView() {
  view_ = stored_;
  for (const Op& op : pending_) Apply(op, view_);
  for (const Op& op : open_) Apply(op, view_);
}

std::vector<PreferenceDatabase::Entry> PreferenceDatabase::List() const {
  std::vector<Entry> entries;
  entries.reserve(view_.size());
  for (const auto& [key, value] : view_) entries.push_back({key, value.isFloat, value.intValue, value.floatValue});
  return entries;
}

std::int64_t PreferenceDatabase::RemoveAll() {
  assert(batchDepth_ == 0 && pending_.empty() && "the prefs tool removes rows of a store it only opened");
  if (readOnly_ || !upsert_) {
    Debug::LogError("cannot remove the keys of " + Describe(file_) + ": it was opened to be read only");
    return -1;
  }
  if (sqlite3_exec(db_, RemoveAllSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    Debug::LogError("cannot remove the keys of " + Describe(file_) + ": " + sqlite3_errmsg(db_));
    return -1;
  }
  stored_.clear();
  view_.clear();
  return sqlite3_changes64(db_);
}

std::int64_t PreferenceDatabase::RowsChanged() const { return sqlite3_total_changes64(db_); }

void PreferenceDatabase::SetCommitObserver(std::function<void(const std::vector<std::string>& keys)> observer) {
  commitObserver_ = std::move(observer);
}

// ---- PreferenceStore ----

namespace {

PreferenceDatabase* gChosen = nullptr;

PreferenceDatabase& Fallback() {
  static const std::unique_ptr<PreferenceDatabase> fallback = PreferenceDatabase::OpenInMemory();
  return *fallback;
}

}  // namespace

void PreferenceStore::Use(PreferenceDatabase* db) {
  // A batch's writes would be split between two stores, and its end would commit the wrong one.
  assert(!Current().InBatch() && "PreferenceStore::Use while a batch of the store in use is open");
  gChosen = db;
}

PreferenceDatabase& PreferenceStore::Current() { return gChosen ? *gChosen : Fallback(); }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
  return Current().GetInt(key).value_or(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Current().SetInt(key, value); }

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  return Current().GetFloat(key).value_or(defaultValue);
}

void PreferenceStore::SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }

int PreferenceStore::AddInt(std::string_view key, int amount) { return Current().AddInt(key, amount); }

PreferenceStore::Batch::Batch() : db_(Current()) { db_.BeginBatch(); }

PreferenceStore::Batch::~Batch() { db_.EndBatch(); }
