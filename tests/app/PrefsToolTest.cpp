/*
 * Calls the preference tool inside the test process and checks its exit code, stdout and stderr.
 * The fixture makes a new root folder for a test and points the tool at a data folder below it
 * that does not exist yet, so tests can see which commands create it. The tool is expected to
 * return 0 for success, 1 for a run-time failure and 2 for bad usage. One test forks a child in
 * which file writes fail, and another edits the SQLite file directly to plant a row the tool
 * cannot read as a preference.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/PrefsTool.h"

namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

class PrefsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "citybus-tool-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, which is why pattern is a
    // writable string and not a constant.
    root_ = ::mkdtemp(pattern.data());
    dataDir_ = root_ / "data";
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw, so a failed clean-up does not turn into a
    // test failure.
    fs::remove_all(root_, ec);
  }
  ToolRun Prefs(const std::vector<std::string>& args) { return PrefsAt(args, dataDir_); }
  // Takes the folder as an argument so that tests can also aim the tool at a path that is blocked
  // or missing.
  static ToolRun PrefsAt(const std::vector<std::string>& args, const fs::path& dir) {
    std::ostringstream out, err;
    const int code = RunPrefsTool(args, dir, out, err);
    return {code, out.str(), err.str()};
  }

  fs::path root_;
  fs::path dataDir_;
};

// Counts line ends, not lines: an error message without its final newline would count as 0 and
// fail the checks for one line.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST_F(PrefsToolTest, SetGetListAndResetWorkOnTheStoreInTheFolder) {
  struct Step {
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // The steps share one store and depend on their order. Keys are listed in character order,
  // digits before capitals, not in the order they were set. reset prints the rows it removes, so
  // its output equals the list before it, and a second reset prints nothing.
  const Step steps[] = {
      {{"list"}, 0, ""},
      {{"set", "Earning", "int", "300"}, 0, "Earning\tint\t300\n"},
      {{"set", "0RedMat", "float", "0.3"}, 0, "0RedMat\tfloat\t0.3\n"},
      {{"set", "Car0", "int", "-2147483648"}, 0, "Car0\tint\t-2147483648\n"},
      {{"set", "3GlassA", "float", "1e-3"}, 0, "3GlassA\tfloat\t0.001\n"},
      {{"get", "Earning"}, 0, "300\n"},
      {{"get", "0RedMat"}, 0, "0.3\n"},
      {{"set", "Earning", "float", "2.5"}, 0, "Earning\tfloat\t2.5\n"},  // the kind may change
      {{"list"}, 0, "0RedMat\tfloat\t0.3\n3GlassA\tfloat\t0.001\nCar0\tint\t-2147483648\nEarning\tfloat\t2.5\n"},
      {{"reset"}, 0, "0RedMat\tfloat\t0.3\n3GlassA\tfloat\t0.001\nCar0\tint\t-2147483648\nEarning\tfloat\t2.5\n"},
      {{"list"}, 0, ""},
      {{"reset"}, 0, ""},
  };
  for (const Step& s : steps) {
    std::string joined;
    for (const std::string& a : s.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const ToolRun run = Prefs(s.args);
    EXPECT_EQ(run.code, s.code);
    EXPECT_EQ(run.out, s.out);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(fs::exists(dataDir_ / "prefs.sqlite"));
}

TEST_F(PrefsToolTest, BadUsageExitsTwoWithOneLineAndChangesNothing) {
  // The stored 300 is there to be damaged: many cases below try to set the same key, and the last
  // check expects it unchanged.
  ASSERT_EQ(Prefs({"set", "Earning", "int", "300"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    std::string named;  // what the line must name
  };
  // The number cases sit just outside what is accepted. 2147483648 and -2147483649 are one past
  // either end of a 32-bit int, 1e39 is above the largest float of about 3.4e38, and 12x and 0.5f
  // start well but have a character left over.
  const Case cases[] = {
      {{}, "no subcommand"},
      {{"wipe"}, "'wipe'"},
      {{"list", "extra"}, "'list'"},
      {{"reset", "now"}, "'reset'"},
      {{"get"}, "'get'"},
      {{"get", "a", "b"}, "'get'"},
      {{"set", "Earning", "int"}, "'set'"},
      {{"set", "Earning", "int", "1", "2"}, "'set'"},
      {{"set", "Earning", "int", "12x"}, "'12x'"},
      {{"set", "Earning", "int", ""}, "''"},
      {{"set", "Earning", "int", "1.5"}, "'1.5'"},
      {{"set", "Earning", "int", "2147483648"}, "'2147483648'"},
      {{"set", "Earning", "int", "-2147483649"}, "'-2147483649'"},
      {{"set", "Earning", "float", "abc"}, "'abc'"},
      {{"set", "Earning", "float", "0.5f"}, "'0.5f'"},
      {{"set", "Earning", "float", "nan"}, "'nan'"},
      {{"set", "Earning", "float", "inf"}, "'inf'"},
      {{"set", "Earning", "float", "1e39"}, "'1e39'"},
      {{"set", "Earning", "text", "hello"}, "'text'"},
      {{"set", "", "int", "1"}, "key ''"},
      // The line shows a control character escaped, never raw.
      {{"set", "a\tb\x1b[2J", "int", "1"}, "key 'a\\tb\\x1b[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const ToolRun run = Prefs(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: citybus prefs"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Prefs({"list"}).out, "Earning\tint\t300\n");
}

TEST_F(PrefsToolTest, UsageErrorsDoNotCreateTheFolder) {
  EXPECT_EQ(Prefs({"bogus"}).code, 2);
  // The subcommand and the kind are valid here and only the value is bad, so the value too must be
  // checked before the folder is made.
  EXPECT_EQ(Prefs({"set", "a", "int", "x"}).code, 2);
  EXPECT_FALSE(fs::exists(dataDir_));
}

TEST_F(PrefsToolTest, RunTimeFailuresExitOneWithOneLine) {
  const ToolRun missing = Prefs({"get", "Never"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(Lines(missing.err), 1);
  EXPECT_NE(missing.err.find("'Never'"), std::string::npos) << missing.err;

  std::ofstream(root_ / "a-file") << "x";
  // A folder cannot be created below a plain file, so opening the store fails whatever rights the
  // user has.
  const fs::path blocked = root_ / "a-file" / "data";
  const ToolRun noFolder = PrefsAt({"list"}, blocked);
  EXPECT_EQ(noFolder.code, 1);
  EXPECT_EQ(Lines(noFolder.err), 1);
  EXPECT_NE(noFolder.err.find(blocked.string()), std::string::npos) << noFolder.err;
}

TEST_F(PrefsToolTest, ListAndGetOnlyReadSoTheyWorkOnAFullDisk) {
  ASSERT_EQ(Prefs({"set", "Earning", "int", "300"}).code, 0);
  // The limit is set in a child because it applies to the whole process; the parent keeps its own
  // and can still write afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file size limit stands in for a full disk: any write of a file fails.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is read and kept, and only the soft one drops to 0. With SIGXFSZ ignored, a
    // write beyond the limit returns an error instead of ending the child.
    rlimit none{0, RLIM_INFINITY};
    ::getrlimit(RLIMIT_FSIZE, &none);
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
    const ToolRun list = Prefs({"list"});
    const ToolRun get = Prefs({"get", "Earning"});
    // The control: set must fail with 1. If it succeeded, the limit would not be working, and the
    // success of list and get would prove nothing.
    const ToolRun set = Prefs({"set", "Earning", "int", "1"});
    ::_exit(list.code == 0 && list.out == "Earning\tint\t300\n" && get.code == 0 && get.out == "300\n" &&
                    set.code == 1
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "list or get failed, or set did not, on a full disk";
  // The failed set must also leave the old value whole: 300, not 1.
  EXPECT_EQ(Prefs({"get", "Earning"}).out, "300\n");

  // Reading a folder that does not exist yet creates nothing.
  const fs::path fresh = root_ / "fresh";
  // An absent store reads as an empty one, so list succeeds with nothing to print while get fails
  // for want of the key.
  EXPECT_EQ(PrefsAt({"list"}, fresh).code, 0);
  EXPECT_EQ(PrefsAt({"get", "Earning"}, fresh).code, 1);
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(PrefsToolTest, ResetRemovesRowsTheGameCannotReadToo) {
  ASSERT_EQ(Prefs({"set", "Earning", "int", "300"}).code, 0);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((dataDir_ / "prefs.sqlite").c_str(), &raw), SQLITE_OK);
  // The x'...' form makes the key a blob where the game's keys are text. reset cannot print such a
  // row as a preference, so it only counts it, but must still delete it.
  ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO prefs VALUES (x'436172', 0, 1)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  const ToolRun reset = Prefs({"reset"});
  EXPECT_EQ(reset.code, 0);
  EXPECT_EQ(reset.out, "Earning\tint\t300\n(and 1 row(s) that held no readable value)\n");
  ASSERT_EQ(sqlite3_open((dataDir_ / "prefs.sqlite").c_str(), &raw), SQLITE_OK);
  // Starts at -1 so that a query that fails and never calls back is not taken for an empty table.
  int rows = -1;
  // SQLite takes a plain function pointer, so the lambda captures nothing and gets rows through
  // the void pointer. Values arrive as text, and returning 0 lets the query go on.
  sqlite3_exec(raw, "SELECT count(*) FROM prefs", [](void* n, int, char** v, char**) {
    *static_cast<int*>(n) = std::atoi(v[0]);
    return 0;
  }, &rows, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(rows, 0);
}

TEST_F(PrefsToolTest, FloatsPrintInTheShortestFormThatReadsBack) {
  // The list includes both ends of the float range: 3.4028235e+38 is the largest finite float, and
  // 1e-45 reads as the smallest one above zero.
  const char* values[] = {"0.1", "0.3", "1", "-0", "3.4028235e+38", "1e-45", "0.33333334", "123456.79"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    ASSERT_EQ(Prefs({"set", "F", "float", v}).code, 0);
    const std::string printed = Prefs({"get", "F"}).out;
    // Must stop the test on empty output, since size() - 1 in the next step would wrap around.
    ASSERT_FALSE(printed.empty());
    const std::string text = printed.substr(0, printed.size() - 1);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), std::strtof(v, nullptr)) << text;
    // The inputs are already short, so the printed text may not be longer: 0.1 must not come back
    // as 0.100000001.
    EXPECT_LE(text.size(), std::string(v).size()) << text;
  }
}
