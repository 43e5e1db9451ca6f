// Saved progress of a real run: the autopilot plays through the real menus, garage and missions on
// a store file, and the run is cut short right after each commit, or the store refuses writes
// for a while. What a restart finds must always add up: the balance is what the completed
// missions paid less what the owned buses cost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "app/Autopilot.h"
#include "content/BusCatalog.h"
#include "content/Scenes.h"
#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "platform/Application.h"
#include "platform/AudioListener.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/SceneManager.h"

namespace fs = std::filesystem;

namespace {

class SavedProgressRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "citybus-progress-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    file_ = root_ / "prefs.sqlite";
    std::string error;
    prefs_ = PreferenceDatabase::Open(file_, error);
    ASSERT_NE(prefs_, nullptr) << error;
    PreferenceStore::Use(prefs_.get());
    Application::Reset();
    AudioListener::SetPause(false);
    Random::InitState(5);
  }
  void TearDown() override {
    engine_.reset();
    PreferenceStore::Use(nullptr);
    prefs_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Starts the game at the splash, as a launch does.
  void Launch() {
    engine_ = std::make_unique<Engine>();
    RegisterScenes(ContentOptions{});
    SceneManager::LoadScene("Splash");
  }
  // One frame with the autopilot at the wheel.
  void Frame(Autopilot& pilot) {
    pilot.Frame();
    engine_->Tick(1.0f / 60.0f);
  }
  // Plays until the autopilot is done or `limit` game seconds have passed.
  void Play(Autopilot& pilot, double limit) {
    for (int i = 0; i < static_cast<int>(limit * 60) && !pilot.Finished() && !pilot.Failed(); ++i) Frame(pilot);
  }

  fs::path root_;
  fs::path file_;
  std::unique_ptr<PreferenceDatabase> prefs_;
  std::unique_ptr<Engine> engine_;
  std::ostringstream out_;
};

// What a restart would find in `file`; empty when it adds up, else what is wrong.
std::string ProblemsOnRestart(const fs::path& file) {
  std::string error;
  std::unique_ptr<PreferenceDatabase> db = PreferenceDatabase::Open(file, error);
  if (!db) return "cannot open: " + error;
  auto read = [&](std::string_view key) { return db->GetInt(key).value_or(0); };
  const int unlocked = read(PrefKeys::UnlockedMission);
  int spent = 0;
  const std::vector<BusModel>& buses = BusCatalog::Buses();
  for (std::size_t i = 1; i < buses.size(); ++i) {
    if (PrefKeys::IsCarOwned(read(PrefKeys::CarKey(static_cast<int>(i))))) spent += buses[i].price;
  }
  std::string problems;
  // The autopilot plays the newest unlocked mission, so each completion unlocked one.
  const int expected = MissionRules::Reward * unlocked - spent;
  if (read(PrefKeys::Earning) != expected) {
    problems += "balance " + std::to_string(read(PrefKeys::Earning)) + " where " + std::to_string(unlocked) +
                " mission(s) unlocked and " + std::to_string(spent) + " XP of buses give " + std::to_string(expected) +
                "; ";
  }
  if (PrefKeys::IsDefaultPaintWritten(read(PrefKeys::Default))) {
    for (const PrefKeys::PaintValue& v : PrefKeys::FirstRunPalette) {
      if (!db->GetFloat(PrefKeys::PaintKey(v.vehicle, v.suffix))) {
        problems += "first-run paint flagged but " + PrefKeys::PaintKey(v.vehicle, v.suffix) + " missing; ";
      }
    }
  }
  return problems;
}

void CopyStore(const fs::path& from, const fs::path& toDir) {
  fs::create_directories(toDir);
  for (const char* suffix : {"", "-wal"}) {
    const fs::path f = fs::path(from) += suffix;
    if (fs::exists(f)) fs::copy_file(f, toDir / f.filename());
  }
}

}  // namespace

TEST_F(SavedProgressRun, CutShortRightAfterAnyCommitOfThreeMissionsTheStoreStillAddsUp) {
  // What the files hold right after a commit is what a kill at that moment leaves on disk (the
  // commit is synced; a killed process loses nothing the system holds): copy them each time.
  int commits = 0;
  std::vector<fs::path> snapshots;
  prefs_->SetCommitObserver([&](const std::vector<std::string>&) {
    snapshots.push_back(root_ / ("after-commit-" + std::to_string(++commits)));
    CopyStore(file_, snapshots.back());
  });
  Launch();
  Autopilot pilot(3, out_);
  Play(pilot, 900);
  ASSERT_TRUE(pilot.Finished()) << (pilot.Failed() ? pilot.Reason() : "still playing") << "\n" << out_.str();
  ASSERT_EQ(pilot.Spent(), 600) << "three missions from a fresh start buy the second bus";
  EXPECT_GT(commits, 10);
  for (const fs::path& snapshot : snapshots) {
    EXPECT_EQ(ProblemsOnRestart(snapshot / "prefs.sqlite"), "") << snapshot.filename();
  }
  EXPECT_EQ(ProblemsOnRestart(file_), "");
  RecordProperty("commits", commits);
}

TEST_F(SavedProgressRun, KilledRightAfterThePurchaseOrTheRewardIsSavedTheRestartFindsBothHalves) {
  ASSERT_TRUE(prefs_->SetInt(PrefKeys::UnlockedMission, 2));
  ASSERT_TRUE(prefs_->SetInt(PrefKeys::Earning, 600));
  ASSERT_TRUE(prefs_->SetInt(PrefKeys::PrivacyPolicy, 1));
  struct Case {
    std::string killAfterKey;  // the commit that writes this key is the last
    int car1, earning, unlocked;
  };
  const Case cases[] = {
      {PrefKeys::CarKey(1), 1, 0, 2},
      {std::string(PrefKeys::UnlockedMission), 1, 300, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("killed after the commit of " + c.killAfterKey);
    const fs::path run = root_ / ("kill-" + c.killAfterKey);
    CopyStore(file_, run);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Debug::SetEchoToStderr(false);
      std::string error;
      std::unique_ptr<PreferenceDatabase> db = PreferenceDatabase::Open(run / "prefs.sqlite", error);
      if (!db) ::_exit(10);
      PreferenceStore::Use(db.get());
      db->SetCommitObserver([&](const std::vector<std::string>& keys) {
        for (const std::string& k : keys) {
          if (k == c.killAfterKey) ::raise(SIGKILL);
        }
      });
      Launch();
      std::ostringstream quiet;
      Autopilot pilot(1, quiet);
      Play(pilot, 600);
      ::_exit(11);  // never killed: the key was never written
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << (WIFEXITED(status) ? "exited " + std::to_string(WEXITSTATUS(status)) : "another signal");
    std::string error;
    std::unique_ptr<PreferenceDatabase> after = PreferenceDatabase::Open(run / "prefs.sqlite", error);
    ASSERT_NE(after, nullptr) << error;
    EXPECT_EQ(after->GetInt(PrefKeys::CarKey(1)), c.car1);
    EXPECT_EQ(after->GetInt(PrefKeys::Earning), c.earning);
    EXPECT_EQ(after->GetInt(PrefKeys::UnlockedMission), c.unlocked);
  }
}

TEST_F(SavedProgressRun, ABusBoughtWhileAnotherProcessHoldsTheStoreIsStillOwnedAfterARestart) {
  ASSERT_TRUE(prefs_->SetInt(PrefKeys::UnlockedMission, 2));
  ASSERT_TRUE(prefs_->SetInt(PrefKeys::Earning, 700));
  ASSERT_TRUE(prefs_->SetInt(PrefKeys::PrivacyPolicy, 1));
  // Another process takes the write lock and keeps it through the visit to the garage.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  Launch();
  Autopilot pilot(1, out_);
  for (int i = 0; i < 600 * 60 && pilot.Spent() == 0 && !pilot.Failed(); ++i) Frame(pilot);
  ASSERT_EQ(pilot.Spent(), 600) << out_.str();
  for (int i = 0; i < 120; ++i) Frame(pilot);
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::CarKey(1)), 1) << "the game goes on with the bus it bought";
  EXPECT_GT(prefs_->PendingCount(), 0u);
  EXPECT_TRUE(log.ContainsError("database is locked"));
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  Play(pilot, 600);
  ASSERT_TRUE(pilot.Finished()) << (pilot.Failed() ? pilot.Reason() : "still playing") << "\n" << out_.str();
  EXPECT_EQ(prefs_->PendingCount(), 0u) << "the frames after the lock went saved what waited";
  EXPECT_TRUE(log.ContainsInfo("written after"));

  // A restart: a fresh connection on the file.
  std::string error;
  std::unique_ptr<PreferenceDatabase> restart = PreferenceDatabase::Open(file_, error);
  ASSERT_NE(restart, nullptr) << error;
  EXPECT_EQ(restart->GetInt(PrefKeys::CarKey(1)), 1);
  EXPECT_EQ(restart->GetInt(PrefKeys::Earning), 700 - 600 + 300);
  EXPECT_EQ(restart->GetInt(PrefKeys::UnlockedMission), 3);
  EXPECT_EQ(restart->GetInt(PrefKeys::SelectedCar), 1);
}

// The game as a real process: a run whose progress cannot be saved by its end says so.
TEST(SavedProgressProcess, ARunThatCannotSaveItsProgressSaysSoOnOneLineAndExitsOne) {
  std::string pattern = (fs::temp_directory_path() / "citybus-unsaved-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  ASSERT_EQ(RunProcess({CITYBUS_EXE, "prefs", "set", "Earning", "int", "5", "--data-dir", dir.string()}).exitCode, 0);

  // Another process holds the write lock for the whole run.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const ProcessResult locked =
      RunProcess({CITYBUS_EXE, "--headless", "--autoplay", "--missions", "1", "--data-dir", dir.string()}, 300);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(locked.exitCode, 1) << locked.err;
  const std::vector<std::string> lines = Lines(locked.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("could not be saved"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("database is locked"), std::string::npos) << lines.back();

  // A file size limit (ulimit -f) makes writes fail instead of killing the game.
  const ProcessResult limited = RunProcess(
      {"/bin/sh", "-c", "ulimit -f 0; exec \"$0\" --headless --seconds 2 --data-dir \"$1\"", CITYBUS_EXE, dir.string()});
  EXPECT_EQ(limited.signal, 0) << "killed by signal " << limited.signal;
  EXPECT_EQ(limited.exitCode, 1) << limited.err;
  EXPECT_NE(limited.err.find("citybus: "), std::string::npos) << limited.err;

  const ProcessResult earning = RunProcess({CITYBUS_EXE, "prefs", "get", "Earning", "--data-dir", dir.string()});
  EXPECT_EQ(earning.out, "5\n") << "nothing of the refused runs reached the store";
  std::error_code ec;
  fs::remove_all(dir, ec);
}
