/*
 * Checks that integers and floats stored in an SQLite file survive reopening, a killed process,
 * refused writes, a damaged file and a second writer. The tests work through PreferenceDatabase
 * and use raw SQLite connections to plant odd rows, hold the write lock or count rows past the
 * store's own reading. A refused write stays pending in memory until a later write, RetryPending
 * or Flush lands it, so GetInt on the same store and IntOnDisk can differ. Inner blocks close a
 * store before the file is looked at again. The last two tests cover PreferenceStore, the static
 * front that passes calls to one chosen database.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <csignal>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

// A directory of its own for one test or one case, deleted with its contents when the object goes
// out of scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the unique name over the X's in place, so it needs a writable string rather
    // than a literal.
    std::string pattern = (fs::temp_directory_path() / "citybus-prefs-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overload with an error code is used so that a failed removal does not throw out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file when the function returns. Any earlier content is replaced.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on a connection of its own, past the store's checks. The function returns void because
// ASSERT macros need that, and a failure here leaves only this function, not the calling test.
void Exec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The files in `dir` whose names start with `prefix`.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix
    // without scanning the name.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

class PreferenceDatabaseTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceDatabase> OpenStore() {
    std::string error;
    auto db = PreferenceDatabase::Open(file_, error);
    // EXPECT rather than ASSERT, since the function returns a value. After a failure the caller
    // gets null.
    EXPECT_NE(db, nullptr) << error;
    return db;
  }

  TempDir dir_;
  // Built from dir_, so it has to be declared after it.
  fs::path file_ = dir_.Path() / "prefs.sqlite";
};

}  // namespace

TEST_F(PreferenceDatabaseTest, ValuesOfBothKindsSurviveAReopenBitForBit) {
  // Values that a careless conversion would lose: negative zero, the largest float, the smallest
  // normal one, the smallest subnormal and infinity.
  const float floats[] = {0.3f, -0.0f, FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity()};
  {
    auto db = OpenStore();
    ASSERT_TRUE(db->SetInt("Earning", 300));
    ASSERT_TRUE(db->SetInt("Min", std::numeric_limits<int>::min()));
    ASSERT_TRUE(db->SetInt("Max", std::numeric_limits<int>::max()));
    for (std::size_t i = 0; i < std::size(floats); ++i) ASSERT_TRUE(db->SetFloat(std::string("F").append(std::to_string(i)), floats[i]));
    ASSERT_TRUE(db->SetInt("Earning", 600));  // the later value wins
  }
  auto db = OpenStore();
  EXPECT_EQ(db->GetInt("Earning"), 600);
  EXPECT_EQ(db->GetInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(db->GetInt("Max"), std::numeric_limits<int>::max());
  for (std::size_t i = 0; i < std::size(floats); ++i) {
    std::optional<float> back = db->GetFloat(std::string("F").append(std::to_string(i)));
    ASSERT_TRUE(back.has_value()) << i;
    // The bits are compared because == takes -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(floats[i])) << i;
  }
  EXPECT_EQ(db->GetInt("Never"), std::nullopt);
}

TEST_F(PreferenceDatabaseTest, AKeyHoldsOneKindAndReadsAsNothingAsTheOther) {
  {
    auto db = OpenStore();
    db->SetInt("Sound", 1);
    EXPECT_EQ(db->GetFloat("Sound"), std::nullopt);
    db->SetFloat("Flip", 1.0f);
    db->SetInt("Flip", 1);  // same number, other kind: replaces the float
  }
  auto db = OpenStore();
  EXPECT_EQ(db->GetInt("Sound"), 1);
  // The other kind reads as nothing; the integer 1 is not converted to 1.0.
  EXPECT_EQ(db->GetFloat("Sound"), std::nullopt);
  EXPECT_EQ(db->GetInt("Flip"), 1);
  EXPECT_EQ(db->GetFloat("Flip"), std::nullopt);
  // Two entries after four writes and reads of two names: the integer Flip took the place of the
  // float instead of standing beside it.
  ASSERT_EQ(db->List().size(), 2u);
}

TEST_F(PreferenceDatabaseTest, WritingTheHeldValueCommitsNothing) {
  auto db = OpenStore();
  db->SetInt("Zone", 7);
  db->SetFloat("Paint", 0.25f);
  // The baseline is taken after both first writes, so only what follows is counted.
  const std::int64_t rows = db->RowsChanged();
  // SQLite appends commits to the "-wal" file, so an unchanged size backs up the row count. The
  // suffix is added to a copy of the path and file_ stays as it is.
  const auto walSize = fs::file_size(fs::path(file_) += "-wal");
  for (int step = 0; step < 50; ++step) {
    db->SetInt("Zone", 7);
    db->SetFloat("Paint", 0.25f);
  }
  EXPECT_EQ(db->RowsChanged(), rows);
  EXPECT_EQ(fs::file_size(fs::path(file_) += "-wal"), walSize);

  // A change of value or of kind is a write; so is -0.0 after 0.0, which differ in their bits.
  db->SetInt("Zone", 8);
  // The number is the same as in the line before, but the kind changes, so this counts as a write.
  db->SetFloat("Zone", 8.0f);
  db->SetFloat("Paint", -0.25f);
  db->SetFloat("Signed", 0.0f);
  db->SetFloat("Signed", -0.0f);
  // Zone as 8, Zone as 8.0, Paint, Signed as 0.0 and Signed as -0.0 make five.
  EXPECT_EQ(db->RowsChanged(), rows + 5);
}

TEST_F(PreferenceDatabaseTest, NaNIsRefusedAndTheOldValueStays) {
  auto db = OpenStore();
  db->SetFloat("RedMat", 0.5f);
  LogCapture log;
  // SQLite stores a bound NaN as NULL, so it could not be read back as a float. The refusal
  // returns false and logs one error that names the key.
  EXPECT_FALSE(db->SetFloat("RedMat", std::nanf("")));
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("RedMat"));
  EXPECT_EQ(db->GetFloat("RedMat"), 0.5f);
}

TEST_F(PreferenceDatabaseTest, ListIsSortedAndRemoveAllEmptiesTheFileUnreadableRowsIncluded) {
  {
    auto db = OpenStore();
    db->SetInt("b", 2);
    db->SetFloat("a", 1.5f);
    db->SetInt("c", 3);
    std::vector<PreferenceDatabase::Entry> list = db->List();
    ASSERT_EQ(list.size(), 3u);
    // The order is by key, not by insertion: "b" was written first.
    EXPECT_EQ(list[0].key, "a");
    EXPECT_TRUE(list[0].isFloat);
    EXPECT_EQ(list[0].floatValue, 1.5f);
    EXPECT_EQ(list[1].key, "b");
    EXPECT_FALSE(list[1].isFloat);
    EXPECT_EQ(list[1].intValue, 2);
  }
  // Rows the game cannot read: a key stored as a blob, a value of no kind.
  Exec(file_, "INSERT INTO prefs VALUES (x'4361723132', 0, 1); INSERT INTO prefs VALUES ('Text', 0, 'five');");
  {
    LogCapture log;
    auto db = OpenStore();
    EXPECT_TRUE(log.ContainsError("ignored 2 row(s)")) << "a blob key is not taken for the text 'Car12'";
    EXPECT_EQ(db->GetInt("Car12"), std::nullopt);
    // The three readable rows and the two ignored ones are all deleted, and all are counted.
    EXPECT_EQ(db->RemoveAll(), 5);
    EXPECT_TRUE(db->List().empty());
  }
  // Counted on a raw connection, because List leaves out the rows the store cannot read and would
  // look empty even if they remained.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &raw), SQLITE_OK);
  // Starts at -1, so a query whose callback did not run cannot pass for an empty table.
  int rows = -1;
  // The lambda captures nothing, which lets it convert to the C function pointer SQLite takes. The
  // result goes back through the void pointer.
  sqlite3_exec(raw, "SELECT count(*) FROM prefs", [](void* n, int, char** v, char**) {
    *static_cast<int*>(n) = std::atoi(v[0]);
    return 0;
  }, &rows, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(rows, 0);
}

TEST_F(PreferenceDatabaseTest, AWriteSurvivesASigkillRightAfterIt) {
  {
    auto db = OpenStore();
    db->SetInt("Earning", 1);  // an older value the kill must not bring back
  }
  // The pipe tells the parent that both writes have returned, so the kill comes after them and not
  // in the middle.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The store was closed before the fork, since an SQLite connection must not be carried into a
  // child process. The child opens its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string error;
    auto db = PreferenceDatabase::Open(file_, error);
    const bool ok = db && db->SetInt("Earning", 900) && db->SetFloat("0RedMat", 0.3f);
    const char report = ok ? 'y' : 'n';
    // _exit ends the child without running the exit handlers it inherited from the test program.
    if (::write(pipeFds[1], &report, 1) != 1) ::_exit(3);
    // pause returns after a handled signal, hence the loop. The store stays open, so no orderly
    // close can help the data reach the file.
    for (;;) ::pause();  // killed here, the store still open
  }
  ::close(pipeFds[1]);
  char report = 0;
  // The parent has closed its own write end, so a child that dies before reporting gives end of
  // file and a result of 0, not an endless wait.
  ASSERT_EQ(::read(pipeFds[0], &report, 1), 1);
  ::close(pipeFds[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Checked only after the kill and the wait, so a failed write in the child does not leave that
  // process behind.
  ASSERT_EQ(report, 'y');

  auto db = OpenStore();
  EXPECT_EQ(db->GetInt("Earning"), 900);
  EXPECT_EQ(db->GetFloat("0RedMat"), 0.3f);
}

namespace {

// One way to make a file unusable, with a piece of text that the logged reason must contain.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reasonFragment;
};

void WriteGarbage(const fs::path& file) {
  std::string bytes(8192, '\0');
  // A fixed seed gives the same bytes in each run. The top byte is taken because the low bits of
  // such a generator repeat after short periods.
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  WriteFile(file, bytes);
}

void WriteTruncatedStore(const fs::path& file) {
  {
    std::string error;
    auto db = PreferenceDatabase::Open(file, error);
    ASSERT_NE(db, nullptr) << error;
    // The padding makes each key at least 44 bytes long, so 400 rows need over 17,600 bytes of
    // keys alone, more than the 16,384 asked for below.
    for (int i = 0; i < 400; ++i) db->SetInt("Car" + std::to_string(i) + std::string(40, 'x'), i);
  }
  // Measured after the block has closed the store, when SQLite has folded its log into the main
  // file.
  const auto size = fs::file_size(file);
  ASSERT_GT(size, 4u * 4096u);  // several pages, so that half of it loses real ones
  // The front half keeps the SQLite header, so the file still passes for a database and fails as
  // malformed instead.
  fs::resize_file(file, size / 2);
}

}  // namespace

TEST_F(PreferenceDatabaseTest, AnUnusableFileIsMovedAsideWithItsJournalAndAFreshStoreOpens) {
  const DamageCase cases[] = {
      {"garbage bytes", WriteGarbage, "not a database"},
      {"a store cut to half its size", WriteTruncatedStore, "malformed"},
      {"a database of another program", [](const fs::path& f) { Exec(f, "CREATE TABLE scores (name TEXT, points INTEGER);"); },
       "another shape"},
      {"our table with other columns",
       [](const fs::path& f) { Exec(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER); PRAGMA user_version = 1;"); },
       "another shape"},
      {"our table under an unknown version",
       [](const fs::path& f) {
         // The columns are those of a real store and only the version differs, so the version is
         // part of the shape that Open checks.
         Exec(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
                 "PRAGMA user_version = 7;");
       },
       "another shape"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory for each case, so the files moved aside by one are not counted in the
    // next.
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    c.make(file);
    // Side files under these names would be taken as the new store's own journal, so they must
    // move away together with the damaged file.
    WriteFile(fs::path(file) += "-wal", "old journal");
    WriteFile(fs::path(file) += "-shm", "old shared memory");
    const std::string damaged = ReadFile(file);

    LogCapture log;
    std::string error;
    auto db = PreferenceDatabase::Open(file, error);
    ASSERT_NE(db, nullptr) << error;

    const std::vector<fs::path> aside = FilesStartingWith(dir.Path(), "prefs.sqlite.corrupt-");
    fs::path moved;
    for (const fs::path& p : aside) {
      const std::string n = p.filename().string();
      // Picks the main file from the three that share the prefix. The length test comes first
      // because size() - 4 would wrap round for a shorter name.
      if (n.size() < 4 || (n.substr(n.size() - 4) != "-wal" && n.substr(n.size() - 4) != "-shm")) moved = p;
    }
    ASSERT_FALSE(moved.empty());
    // The damaged bytes are kept exactly, so whatever they hold can still be examined.
    EXPECT_EQ(ReadFile(moved), damaged);
    EXPECT_TRUE(fs::exists(fs::path(moved) += "-wal"));
    EXPECT_TRUE(fs::exists(fs::path(moved) += "-shm"));
    EXPECT_EQ(aside.size(), 3u);

    ASSERT_EQ(log.CountErrors(), 1);
    const std::string& line = log.Records().back().text;
    // The closing quote matters: the new name begins with the old path, so without it the moved
    // file's name alone would satisfy this search.
    EXPECT_NE(line.find(file.string() + "'"), std::string::npos) << line;
    EXPECT_NE(line.find(moved.string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reasonFragment), std::string::npos) << line;

    EXPECT_TRUE(db->List().empty());
    ASSERT_TRUE(db->SetInt("Earning", 300));
    // Closed and opened again to show that the replacement is itself a usable store and is not
    // moved aside in turn.
    db.reset();
    db = PreferenceDatabase::Open(file, error);
    ASSERT_NE(db, nullptr) << error;
    EXPECT_EQ(db->GetInt("Earning"), 300);
  }
}

TEST_F(PreferenceDatabaseTest, ASecondDamagedFileInTheSameSecondGetsItsOwnName) {
  WriteFile(file_, "first damaged file, long enough to be no database at all");
  // The returned store is dropped at once, so it is closed before the next line damages the file
  // again.
  OpenStore();
  WriteFile(file_, "second damaged file, long enough to be no database at all");
  OpenStore();
  std::vector<std::string> contents;
  for (const fs::path& p : FilesStartingWith(dir_.Path(), "prefs.sqlite.corrupt-")) contents.push_back(ReadFile(p));
  ASSERT_EQ(contents.size(), 2u);
  // Both moves happen within moments, so a name made from the time alone could clash. Two files
  // with different contents show that the second did not overwrite the first.
  EXPECT_NE(contents[0], contents[1]);
}

TEST_F(PreferenceDatabaseTest, RowsThatHoldNoValueOfTheirKindAreIgnoredWithOneLine) {
  // Opened only to create the table that the raw inserts need.
  OpenStore();
  Exec(file_,
       "INSERT INTO prefs VALUES ('Good', 0, 5);"
       "INSERT INTO prefs VALUES ('TooBig', 0, 4294967296);"
       "INSERT INTO prefs VALUES ('Text', 0, 'five');"
       "INSERT INTO prefs VALUES ('HugeFloat', 1, 1e300);"
       "INSERT INTO prefs VALUES ('WholeFloat', 1, 2);");
  LogCapture log;
  auto db = OpenStore();
  EXPECT_EQ(log.CountErrors(), 1);
  // The three are TooBig, which is 2^32 and beyond an int; Text, which is no number; and
  // HugeFloat, as 1e300 is beyond the float range of about 3.4e38.
  EXPECT_TRUE(log.ContainsError("ignored 3 row(s)"));
  EXPECT_EQ(db->GetInt("Good"), 5);
  // SQLite holds this value as an integer, but the row is marked as a float and 2 fits one, so it
  // is accepted.
  EXPECT_EQ(db->GetFloat("WholeFloat"), 2.0f);
  EXPECT_EQ(db->GetInt("TooBig"), std::nullopt);
  EXPECT_EQ(db->GetInt("Text"), std::nullopt);
  EXPECT_EQ(db->GetFloat("HugeFloat"), std::nullopt);
  // A later write replaces such a row.
  ASSERT_TRUE(db->SetInt("TooBig", 1));
  db.reset();
  EXPECT_EQ(OpenStore()->GetInt("TooBig"), 1);
}

TEST_F(PreferenceDatabaseTest, AStoreThatCannotBeCreatedGivesNullAndAnError) {
  const fs::path nowhere = dir_.Path() / "missing-folder" / "prefs.sqlite";
  std::string error;
  EXPECT_EQ(PreferenceDatabase::Open(nowhere, error), nullptr);
  EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
  // Open does not create missing parent folders.
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

namespace {

// Another process's connection holding the store's write lock, as the prefs tool does while it
// commits. It may write under the lock; its writes land when it lets go.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the lock is
    // held from construction on.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  ~LockHolder() { Release(); }
  void Write(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }
  void Release() {
    // A second call does nothing, so a test may release early and the destructor can still call
    // this.
    if (!db_) return;
    // COMMIT publishes whatever Write did and gives up the lock.
    EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// What a fresh reader finds in the file: what a restart would see.
std::optional<int> IntOnDisk(const fs::path& file, const char* key) {
  std::string error;
  // A connection of its own for each call, because the store under test answers with its pending
  // values and would hide that they are not in the file.
  auto db = PreferenceDatabase::OpenReadOnly(file, error);
  EXPECT_NE(db, nullptr) << error;
  return db ? db->GetInt(key) : std::nullopt;
}

}  // namespace

TEST_F(PreferenceDatabaseTest, AWriteRefusedUnderAnotherProcesssLockStaysPendingUntilItLands) {
  // The ways a refused write can reach the file later. Each case starts from the same refusal and
  // differs only in `land`.
  struct Case {
    const char* how;
    std::function<bool(PreferenceDatabase&)> land;
  };
  const Case cases[] = {
      {"with the next write", [](PreferenceDatabase& db) { return db.SetInt("SelectedCar", 1); }},
      {"by a retry a moment later",
       [](PreferenceDatabase& db) {
         ::usleep(static_cast<useconds_t>(PreferenceDatabase::RetryInterval.count() * 1000 + 50'000));
         // Comes 50 ms after RetryInterval has run out, so the retry is due.
         return db.RetryPending();
       }},
      {"at the end of the run", [](PreferenceDatabase& db) { return db.Flush(std::chrono::milliseconds(0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    std::string error;
    auto db = PreferenceDatabase::Open(file, error);
    ASSERT_NE(db, nullptr) << error;
    ASSERT_TRUE(db->SetInt("Earning", 900));
    {
      // The lock lasts until the end of this block, so every write and flush inside it is refused.
      LockHolder other(file);
      LogCapture log;
      EXPECT_FALSE(db->SetInt("Car1", 1));
      EXPECT_EQ(db->GetInt("Car1"), 1) << "the run goes on with the new value";
      EXPECT_EQ(db->PendingCount(), 1u);
      EXPECT_FALSE(db->SetInt("Car1", 1)) << "the same value again is not taken as stored";
      // A wait of 0 ms makes one attempt and does not sit out the lock.
      EXPECT_FALSE(db->Flush(std::chrono::milliseconds(0)));
      // Two calls of SetInt and one Flush have been refused by now, yet only the first refusal is
      // logged.
      EXPECT_EQ(log.CountErrors(), 1) << "one line for the whole time the store refuses";
      EXPECT_TRUE(log.ContainsError("Car1"));
      EXPECT_FALSE(db->LastError().empty());
    }
    // The lock is gone but nothing has tried again, so the file still lacks the value.
    EXPECT_EQ(IntOnDisk(file, "Car1"), std::nullopt);
    LogCapture log;
    // In the first case the write is for another key, SelectedCar, and takes the waiting Car1
    // along with it.
    EXPECT_TRUE(c.land(*db));
    EXPECT_EQ(db->PendingCount(), 0u);
    EXPECT_TRUE(db->LastError().empty());
    EXPECT_TRUE(log.ContainsInfo("written after"));
    EXPECT_EQ(IntOnDisk(file, "Car1"), 1);
    EXPECT_EQ(IntOnDisk(file, "Earning"), 900);
  }
}

TEST_F(PreferenceDatabaseTest, FlushWaitsForALockThatIsLetGoSoon) {
  auto db = OpenStore();
  // Held by pointer so that the thread below can release it while the test waits in Flush.
  auto other = std::make_unique<LockHolder>(file_);
  // A key written again and again while the store refuses waits as one write, the last.
  for (int value = 0; value <= 4; ++value) EXPECT_FALSE(db->SetInt("UnlockedMission", value));
  EXPECT_EQ(db->PendingCount(), 1u);
  std::thread letGo([&] {
    ::usleep(300'000);
    other->Release();
  });
  // The lock goes after about 300 ms, well inside the 5 s that Flush may wait.
  EXPECT_TRUE(db->Flush(std::chrono::milliseconds(5000)));
  // Joined before `other` is destroyed, as Release has no locking of its own and must not run on
  // two threads at once.
  letGo.join();
  EXPECT_EQ(IntOnDisk(file_, "UnlockedMission"), 4);
}

TEST_F(PreferenceDatabaseTest, AWriteRefusedByAFullDiskIsKeptAndSavedOnceThereIsRoom) {
  {
    auto db = OpenStore();
    db->SetInt("Earning", 700);
  }
  // The limit applies to a whole process, so it is set in a child and the test program keeps its
  // own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file size limit stands in for a full disk: every write of a file fails.
    std::signal(SIGXFSZ, SIG_IGN);
    Debug::SetEchoToStderr(false);
    std::string error;
    auto db = PreferenceDatabase::Open(file_, error);
    // Each step has its own exit code, from 10 to 13, so the status seen by the parent tells which
    // one failed. 0 means all passed.
    if (!db) ::_exit(10);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t room = limit.rlim_cur;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again below.
    // With SIGXFSZ ignored, a write over the limit returns an error instead of killing the child.
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    db->BeginBatch();
    db->SetInt("Car1", 1);
    db->AddInt("Earning", -600);
    if (db->EndBatch()) ::_exit(11);  // the disk is full: this must not report success
    // The run goes on with the refused values: 700 - 600 = 100.
    if (db->GetInt("Car1") != 1 || db->GetInt("Earning") != 100) ::_exit(12);
    limit.rlim_cur = room;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(db->Flush(std::chrono::milliseconds(0)) ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the child ended by itself, so this is checked before
  // reading it.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(IntOnDisk(file_, "Car1"), 1);
  EXPECT_EQ(IntOnDisk(file_, "Earning"), 100);
}

TEST_F(PreferenceDatabaseTest, ABatchIsOneCommitAndReachesTheFileWholeOrNotAtAll) {
  auto db = OpenStore();
  std::vector<std::vector<std::string>> commits;
  // Records the keys of each commit, which shows how many commits there were and what each one
  // held.
  db->SetCommitObserver([&](const std::vector<std::string>& keys) { commits.push_back(keys); });
  ASSERT_TRUE(db->SetInt("Earning", 900));
  ASSERT_EQ(commits.size(), 1u);

  {
    LockHolder other(file_);
    db->BeginBatch();
    db->SetInt("Car1", 1);
    db->BeginBatch();  // a nested batch joins the outer one
    // 900 - 600 = 300, returned at once although nothing has been committed yet.
    EXPECT_EQ(db->AddInt("Earning", -600), 300);
    // Closing the inner batch only lowers the nesting: it reports true and commits nothing, as the
    // unchanged count below shows.
    EXPECT_TRUE(db->EndBatch());
    EXPECT_EQ(db->GetInt("Car1"), 1) << "inside a batch, reads see its writes";
    EXPECT_EQ(commits.size(), 1u);
    // The outer end is the one that tries to commit, and the lock refuses it.
    EXPECT_FALSE(db->EndBatch());
  }
  // Neither key has changed in the file. Car1 without the matching deduction would be the
  // half-done state a batch rules out.
  EXPECT_EQ(IntOnDisk(file_, "Car1"), std::nullopt);
  EXPECT_EQ(IntOnDisk(file_, "Earning"), 900);
  ASSERT_TRUE(db->Flush(std::chrono::milliseconds(0)));
  ASSERT_EQ(commits.size(), 2u);
  // One commit names both keys, so the batch stayed whole while it was pending.
  EXPECT_EQ(commits[1], (std::vector<std::string>{"Car1", "Earning"}));
  EXPECT_EQ(IntOnDisk(file_, "Car1"), 1);
  EXPECT_EQ(IntOnDisk(file_, "Earning"), 300);
}

TEST_F(PreferenceDatabaseTest, AnAddLandsOnWhatAnotherProcessWroteMeanwhile) {
  auto game = OpenStore();
  ASSERT_TRUE(game->SetInt("Earning", 300));
  {
    auto tool = OpenStore();  // the prefs tool beside the running game
    ASSERT_TRUE(tool->SetInt("Earning", 50000));
    ASSERT_TRUE(tool->SetInt("Sound", 1));
  }
  // The amount is added to the 50000 in the file, not to the 300 this store remembers, which would
  // have given 600.
  EXPECT_EQ(game->AddInt("Earning", 300), 50300);
  EXPECT_EQ(game->GetInt("Sound"), 1) << "the commit taught the game what the tool set";
  EXPECT_EQ(IntOnDisk(file_, "Earning"), 50300);

  // An add that had to wait for the lock adds to what the lock's holder wrote under it.
  {
    LockHolder other(file_);
    other.Write("UPDATE prefs SET value = 1000 WHERE key = 'Earning'");
    // The lock hides the 1000, so the sum is made from the last known value: 50300 + 300.
    EXPECT_EQ(game->AddInt("Earning", 300), 50600) << "until it lands, the game counts on what it knew";
  }
  ASSERT_TRUE(game->Flush(std::chrono::milliseconds(0)));
  // What waits is the amount, not the sum: on landing, 300 is added to the 1000 now in the file.
  // Storing 50600 would have wiped out the other process's write.
  EXPECT_EQ(game->GetInt("Earning"), 1300);
  EXPECT_EQ(IntOnDisk(file_, "Earning"), 1300);

  // The sum stops at the 32-bit limits.
  EXPECT_EQ(game->AddInt("Earning", std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
  // A key that does not exist counts as 0, so this add reaches the lower limit exactly, and the
  // next one, of -1, stays there instead of wrapping round to a positive number.
  EXPECT_EQ(game->AddInt("Debt", std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
  EXPECT_EQ(game->AddInt("Debt", -1), std::numeric_limits<int>::min());
}

TEST_F(PreferenceDatabaseTest, AReadOnlyOpenCreatesAndWritesNothing) {
  {
    auto db = OpenStore();
    db->SetInt("Earning", 300);
  }
  std::vector<std::string> before;
  for (const auto& e : fs::directory_iterator(dir_.Path())) before.push_back(e.path().filename().string());
  // The content is compared as well as the file names, since a write could change the one without
  // the other.
  const std::string bytes = ReadFile(file_);
  {
    std::string error;
    auto db = PreferenceDatabase::OpenReadOnly(file_, error);
    ASSERT_NE(db, nullptr) << error;
    EXPECT_EQ(db->GetInt("Earning"), 300);
    LogCapture log;
    EXPECT_FALSE(db->SetInt("Earning", 1));
    // -1 marks a refusal, where 0 would mean that there was nothing to remove.
    EXPECT_EQ(db->RemoveAll(), -1);
  }
  std::vector<std::string> after;
  for (const auto& e : fs::directory_iterator(dir_.Path())) after.push_back(e.path().filename().string());
  // A directory is listed in no set order, so both lists are sorted before they are compared.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  // Equal lists also mean that the reader left no "-wal" or "-shm" file behind.
  EXPECT_EQ(after, before);
  EXPECT_EQ(ReadFile(file_), bytes);

  // A damaged file is reported, and left where it is for the game to move aside.
  WriteGarbage(file_);
  std::string error;
  EXPECT_EQ(PreferenceDatabase::OpenReadOnly(file_, error), nullptr);
  EXPECT_NE(error.find("unusable"), std::string::npos) << error;
  EXPECT_TRUE(FilesStartingWith(dir_.Path(), "prefs.sqlite.corrupt-").empty());
}

TEST(PreferenceStore, ReadsAndWritesTheChosenDatabaseAndFallsBackToMemory) {
  auto chosen = PreferenceDatabase::OpenInMemory();
  // Use is given a plain pointer and the test keeps ownership, so the database has to be
  // deselected before `chosen` goes away.
  PreferenceStore::Use(chosen.get());
  // Without a default from the caller, a missing integer reads as 0.
  EXPECT_EQ(PreferenceStore::GetInt("Earning"), 0);
  EXPECT_EQ(PreferenceStore::GetFloat("3GlossMat", 1.0f), 1.0f);
  PreferenceStore::SetInt("Earning", 300);
  PreferenceStore::SetFloat("3GlossMat", 0.75f);
  EXPECT_EQ(chosen->GetInt("Earning"), 300);
  EXPECT_EQ(PreferenceStore::GetFloat("3GlossMat", 1.0f), 0.75f);
  // The other kind reads as the caller's default.
  EXPECT_EQ(PreferenceStore::GetFloat("Earning", 2.5f), 2.5f);
  EXPECT_EQ(PreferenceStore::GetInt("3GlossMat", -4), -4);

  PreferenceStore::Use(nullptr);
  // Null does not leave the front without a store: Current returns another one, which takes writes
  // and gives them back, and `chosen` sees none of them.
  EXPECT_NE(&PreferenceStore::Current(), chosen.get());
  PreferenceStore::SetInt("FallbackProbe", 5);
  EXPECT_EQ(PreferenceStore::GetInt("FallbackProbe"), 5);
  EXPECT_EQ(chosen->GetInt("FallbackProbe"), std::nullopt);
}

// Choosing another store while a batch is open would split the batch's writes between the two
// and end it on the one it did not begin on: a programming mistake, caught in debug and
// sanitizer builds.
TEST(PreferenceStoreDeathTest, ChoosingAnotherStoreWhileABatchIsOpenAsserts) {
  auto first = PreferenceDatabase::OpenInMemory();
  auto second = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(first.get());
  // In a debug build the block runs in a child process that must die with this message, so the
  // parent still has `first` chosen. With NDEBUG the block simply runs here and no death is
  // expected.
  EXPECT_DEBUG_DEATH(
      {
        PreferenceStore::Batch batch;
        PreferenceStore::Use(second.get());
      },
      "while a batch");
  {
    // Begins and ends within these braces, so no batch is open when the store is changed below.
    // That change also comes before the two databases are destroyed.
    PreferenceStore::Batch batch;
  }
  PreferenceStore::Use(nullptr);  // once the batch has ended, as the game does
}
