// The citybus command line run as a real process: exit codes, run lines and error lines.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "LocalHttpServer.h"
#include "ProcessRunner.h"

namespace {

// Gives each test a data folder path of its own and runs the real executable. The folder is not
// created here, so tests can check whether the program makes it.
class CommandLineProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the test name does the
    // same for tests within one process.
    dir_ = std::filesystem::temp_directory_path() /
           ("citybus-cli-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run that was cut short could
    // otherwise bring old preferences into this test.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  ProcessResult Citybus(std::vector<std::string> args, double timeout = 60, double signalAfter = 0,
                        int sig = 0) {
    // args is taken by value, so putting the program in front leaves the caller's list as it was;
    // the loop over the usage cases still prints c.args without it.
    args.insert(args.begin(), CITYBUS_EXE);
    return RunProcess(args, timeout, signalAfter, sig);
  }
  std::string Data() const { return dir_.string(); }
  std::filesystem::path dir_;
};

// Errors in the stderr lines, skipping the engine's info lines.
std::vector<std::string> ErrorLines(const std::string& err) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(err)) {
    // rfind with position 0 matches only at the start of the line, so an error that mentions
    // "info: " further on is still kept.
    if (l.rfind("info: ", 0) != 0) out.push_back(l);
  }
  return out;
}

}  // namespace

TEST_F(CommandLineProcess, UsageErrorsExitTwoWithOneLineNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    // The text that the single error line must contain: the bad value where there is one, else the
    // option or subcommand that is incomplete.
    std::string named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--headless", "--seconds", "abc"}, "abc"},
      {{"--headless", "--seconds"}, "--seconds"},
      {{"--headless", "--seed", "-4"}, "-4"},
      {{"--headless", "--scene", "Nowhere"}, "Nowhere"},
      {{"prefs"}, "prefs"},
      {{"prefs", "set", "Earning", "int", "lots"}, "lots"},
      {{"--headless", "--promo-base", "ftp://127.0.0.1/"}, "ftp://127.0.0.1/"},
  };
  for (const Case& c : cases) {
    ProcessResult r = Citybus(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.exitCode, 2) << joined << r.err;
    auto errors = ErrorLines(r.err);
    // This has to be an ASSERT, because errors[0] is read next and would not exist for an empty
    // list.
    ASSERT_EQ(errors.size(), 1u) << joined << r.err;
    EXPECT_NE(errors[0].find(c.named), std::string::npos) << joined << errors[0];
  }
}

TEST_F(CommandLineProcess, APromoBaseSchemeIsReadWithoutRegardToCase) {
  LocalHttpServer server;
  // The spelling under test replaces the first four characters of the server's URL, its own
  // scheme; the address and port stay as they are.
  for (const char* scheme : {"HTTP", "hTtP"}) {
    // One server serves both rounds, so the second must be measured against the count the first
    // left behind, not against zero.
    const int before = server.Hits("/cross-promo.json");
    // Headless frames are not paced: a few game seconds can pass before a download has even
    // started, so the run is given wall-clock time and then stopped.
    ProcessResult r = Citybus({"--headless", "--data-dir", Data(), "--promo-base",
                               std::string(scheme) + server.Url("/").substr(4)},
                              30, 3.0, SIGTERM);
    EXPECT_EQ(r.exitCode, 0) << scheme << ": " << r.err;
    EXPECT_GT(server.Hits("/cross-promo.json"), before) << scheme << ": the descriptor is fetched from it";
  }
}

TEST_F(CommandLineProcess, HelpPrintsUsageAndExitsZero) {
  ProcessResult r = Citybus({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
  EXPECT_NE(r.out.find("prefs"), std::string::npos);
}

TEST_F(CommandLineProcess, VersionPrintsOneLineAndOpensNothing) {
  ProcessResult r = Citybus({"--version", "--data-dir", Data()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 1u) << r.out;
  // regex_match needs the whole line to fit, so any text after the third number fails.
  EXPECT_TRUE(std::regex_match(Lines(r.out)[0], std::regex(R"(citybus [0-9]+\.[0-9]+\.[0-9]+)"))) << r.out;
  // Unlike the tests that go through ErrorLines, this one does not even allow info lines.
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir_)) << "no data folder is made for --version";
  EXPECT_NE(Citybus({"--help"}).out.find("--version"), std::string::npos) << "--help names --version";
}

TEST_F(CommandLineProcess, HeadlessRunGoesFromTheSplashToTheChosenScene) {
  ProcessResult menu = Citybus({"--headless", "--seconds", "6", "--data-dir", Data()});
  EXPECT_EQ(menu.exitCode, 0) << menu.err;
  // The whole of stdout is compared, so an extra scene change or any other line printed there
  // fails the test.
  EXPECT_EQ(Lines(menu.out), (std::vector<std::string>{"scene: Splash", "scene: MainMenu"}));
  ProcessResult garage = Citybus({"--headless", "--seconds", "6", "--scene", "Garage", "--data-dir", Data()});
  EXPECT_EQ(garage.exitCode, 0) << garage.err;
  EXPECT_EQ(Lines(garage.out), (std::vector<std::string>{"scene: Splash", "scene: Garage"}));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.sqlite"));
}

TEST_F(CommandLineProcess, AnUnwritableDataFolderIsARunTimeFailure) {
  // SetUp leaves no folder behind, so it is made here to hold the plain file. A path below a plain
  // file cannot become a folder for any user, whereas permission bits would not stop root.
  std::filesystem::create_directories(dir_);
  std::ofstream(dir_ / "file") << "not a folder";
  ProcessResult r = Citybus({"--headless", "--seconds", "1", "--data-dir", (dir_ / "file" / "sub").string()});
  EXPECT_EQ(r.exitCode, 1);
  auto errors = ErrorLines(r.err);
  ASSERT_EQ(errors.size(), 1u) << r.err;
  EXPECT_NE(errors[0].find((dir_ / "file" / "sub").string()), std::string::npos) << errors[0];
}

TEST_F(CommandLineProcess, StopSignalsEndAnEndlessRunCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    ProcessResult r = Citybus({"--headless", "--data-dir", Data()}, 30, 1.0, sig);
    EXPECT_FALSE(r.timedOut);
    // exitCode stays at -1 when a signal kills the child, so 0 shows that the program caught the
    // signal and left by itself.
    EXPECT_EQ(r.exitCode, 0) << "signal " << sig << ": " << r.err;
    // at(0) throws on empty output, which fails the test instead of reading past the end.
    EXPECT_EQ(Lines(r.out).at(0), "scene: Splash");
  }
}

TEST_F(CommandLineProcess, PrefsToolSharesTheGamesStore) {
  ASSERT_EQ(Citybus({"prefs", "set", "Earning", "int", "1500", "--data-dir", Data()}).exitCode, 0);
  ASSERT_EQ(Citybus({"prefs", "set", "3RedMat", "float", "0.25", "--data-dir", Data()}).exitCode, 0);
  // The game runs on the folder between the tool's writes and its list, so both values must
  // survive a start and a shutdown of the game.
  ProcessResult run = Citybus({"--headless", "--seconds", "3", "--data-dir", Data()});
  ASSERT_EQ(run.exitCode, 0);
  ProcessResult list = Citybus({"prefs", "list", "--data-dir", Data()});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_NE(list.out.find("3RedMat\tfloat\t0.25\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Earning\tint\t1500\n"), std::string::npos) << list.out;
  // A key that is not there counts as a run-time failure, 1, and not as bad usage, 2.
  ProcessResult get = Citybus({"prefs", "get", "Nothing", "--data-dir", Data()});
  EXPECT_EQ(get.exitCode, 1);
}
