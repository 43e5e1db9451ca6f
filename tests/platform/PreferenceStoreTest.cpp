#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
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
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "citybus-prefs-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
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
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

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
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  }
  return found;
}

class PreferenceDatabaseTest : public ::testing::Test {
 protected:
  std::unique_ptr<PreferenceDatabase> OpenStore() {
    std::string error;
    auto db = PreferenceDatabase::Open(file_, error);
    EXPECT_NE(db, nullptr) << error;
    return db;
  }

  TempDir dir_;
  fs::path file_ = dir_.Path() / "prefs.sqlite";
};

}  // namespace

TEST_F(PreferenceDatabaseTest, ValuesOfBothKindsSurviveAReopenBitForBit) {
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
  EXPECT_EQ(db->GetFloat("Sound"), std::nullopt);
  EXPECT_EQ(db->GetInt("Flip"), 1);
  EXPECT_EQ(db->GetFloat("Flip"), std::nullopt);
  ASSERT_EQ(db->List().size(), 2u);
}

TEST_F(PreferenceDatabaseTest, WritingTheHeldValueCommitsNothing) {
  auto db = OpenStore();
  db->SetInt("Zone", 7);
  db->SetFloat("Paint", 0.25f);
  const std::int64_t rows = db->RowsChanged();
  const auto walSize = fs::file_size(fs::path(file_) += "-wal");
  for (int step = 0; step < 50; ++step) {
    db->SetInt("Zone", 7);
    db->SetFloat("Paint", 0.25f);
  }
  EXPECT_EQ(db->RowsChanged(), rows);
  EXPECT_EQ(fs::file_size(fs::path(file_) += "-wal"), walSize);

  // A change of value or of kind is a write; so is -0.0 after 0.0, which differ in their bits.
  db->SetInt("Zone", 8);
  db->SetFloat("Zone", 8.0f);
  db->SetFloat("Paint", -0.25f);
  db->SetFloat("Signed", 0.0f);
  db->SetFloat("Signed", -0.0f);
  EXPECT_EQ(db->RowsChanged(), rows + 5);
}

TEST_F(PreferenceDatabaseTest, NaNIsRefusedAndTheOldValueStays) {
  auto db = OpenStore();
  db->SetFloat("RedMat", 0.5f);
  LogCapture log;
  EXPECT_FALSE(db->SetFloat("RedMat", std::nanf("")));
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError("RedMat"));
  EXPECT_EQ(db->GetFloat("RedMat"), 0.5f);
}

TEST_F(PreferenceDatabaseTest, ListIsSortedAndRemoveDeletesFromTheFile) {
  {
    auto db = OpenStore();
    db->SetInt("b", 2);
    db->SetFloat("a", 1.5f);
    db->SetInt("c", 3);
    ASSERT_TRUE(db->Remove("b"));
    ASSERT_TRUE(db->Remove("absent"));
  }
  auto db = OpenStore();
  std::vector<PreferenceDatabase::Entry> list = db->List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].key, "a");
  EXPECT_TRUE(list[0].isFloat);
  EXPECT_EQ(list[0].floatValue, 1.5f);
  EXPECT_EQ(list[1].key, "c");
  EXPECT_FALSE(list[1].isFloat);
  EXPECT_EQ(list[1].intValue, 3);
}

TEST_F(PreferenceDatabaseTest, AWriteSurvivesASigkillRightAfterIt) {
  {
    auto db = OpenStore();
    db->SetInt("Earning", 1);  // an older value the kill must not bring back
  }
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string error;
    auto db = PreferenceDatabase::Open(file_, error);
    const bool ok = db && db->SetInt("Earning", 900) && db->SetFloat("0RedMat", 0.3f);
    const char report = ok ? 'y' : 'n';
    if (::write(pipeFds[1], &report, 1) != 1) ::_exit(3);
    for (;;) ::pause();  // killed here, the store still open
  }
  ::close(pipeFds[1]);
  char report = 0;
  ASSERT_EQ(::read(pipeFds[0], &report, 1), 1);
  ::close(pipeFds[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(report, 'y');

  auto db = OpenStore();
  EXPECT_EQ(db->GetInt("Earning"), 900);
  EXPECT_EQ(db->GetFloat("0RedMat"), 0.3f);
}

namespace {

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reasonFragment;
};

void WriteGarbage(const fs::path& file) {
  std::string bytes(8192, '\0');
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
    for (int i = 0; i < 400; ++i) db->SetInt("Car" + std::to_string(i) + std::string(40, 'x'), i);
  }
  const auto size = fs::file_size(file);
  ASSERT_GT(size, 4u * 4096u);  // several pages, so that half of it loses real ones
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
         Exec(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL);"
                 "PRAGMA user_version = 7;");
       },
       "another shape"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.Path() / "prefs.sqlite";
    c.make(file);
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
      if (n.size() < 4 || (n.substr(n.size() - 4) != "-wal" && n.substr(n.size() - 4) != "-shm")) moved = p;
    }
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(ReadFile(moved), damaged);
    EXPECT_TRUE(fs::exists(fs::path(moved) += "-wal"));
    EXPECT_TRUE(fs::exists(fs::path(moved) += "-shm"));
    EXPECT_EQ(aside.size(), 3u);

    ASSERT_EQ(log.CountErrors(), 1);
    const std::string& line = log.Records().back().text;
    EXPECT_NE(line.find(file.string() + "'"), std::string::npos) << line;
    EXPECT_NE(line.find(moved.string()), std::string::npos) << line;
    EXPECT_NE(line.find(c.reasonFragment), std::string::npos) << line;

    EXPECT_TRUE(db->List().empty());
    ASSERT_TRUE(db->SetInt("Earning", 300));
    db.reset();
    db = PreferenceDatabase::Open(file, error);
    ASSERT_NE(db, nullptr) << error;
    EXPECT_EQ(db->GetInt("Earning"), 300);
  }
}

TEST_F(PreferenceDatabaseTest, ASecondDamagedFileInTheSameSecondGetsItsOwnName) {
  WriteFile(file_, "first damaged file, long enough to be no database at all");
  OpenStore();
  WriteFile(file_, "second damaged file, long enough to be no database at all");
  OpenStore();
  std::vector<std::string> contents;
  for (const fs::path& p : FilesStartingWith(dir_.Path(), "prefs.sqlite.corrupt-")) contents.push_back(ReadFile(p));
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_NE(contents[0], contents[1]);
}

TEST_F(PreferenceDatabaseTest, RowsThatHoldNoValueOfTheirKindAreIgnoredWithOneLine) {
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
  EXPECT_TRUE(log.ContainsError("ignored 3 row(s)"));
  EXPECT_EQ(db->GetInt("Good"), 5);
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
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

TEST(PreferenceStore, ReadsAndWritesTheChosenDatabaseAndFallsBackToMemory) {
  auto chosen = PreferenceDatabase::OpenInMemory();
  PreferenceStore::Use(chosen.get());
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
  EXPECT_NE(&PreferenceStore::Current(), chosen.get());
  PreferenceStore::SetInt("FallbackProbe", 5);
  EXPECT_EQ(PreferenceStore::GetInt("FallbackProbe"), 5);
  EXPECT_EQ(chosen->GetInt("FallbackProbe"), std::nullopt);
}
