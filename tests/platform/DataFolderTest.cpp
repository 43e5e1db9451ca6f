/*
 * Checks how DataFolder reads, writes, deletes and refuses files, using a real temporary folder on
 * disk. DataFolder keeps one path that every call goes through, so the fixture points it at a
 * fresh folder before each test and puts the old path back afterwards. Where a call is expected to
 * fail, a LogCapture opened before it counts the error lines. The test of the default location
 * does without the fixture: it sets environment variables for one case at a time and compares only
 * the resulting path.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/DataFolder.h"
#include "platform/Debug.h"

namespace fs = std::filesystem;

namespace {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "citybus-data-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside this buffer, so it needs a writable string; root_ copies
    // the result, because pattern ends with SetUp.
    root_ = ::mkdtemp(pattern.data());
    previous_ = DataFolder::Path();
    DataFolder::Use(root_);
  }
  void TearDown() override {
    // This also undoes a second Use made inside a test, and comes before the folder is removed so
    // that DataFolder is not left pointing at it.
    DataFolder::Use(previous_);
    // With an error_code, a failed cleanup does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path root_;
  fs::path previous_;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable, while "" sets it to empty. Only the pointer to the name is
  // kept, so the name must outlive this object, as a literal does.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty when the variable was not set before, so the destructor unsets it instead of leaving an
  // empty value.
  std::optional<std::string> old_;
};

}  // namespace

TEST_F(DataFolderTest, AWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(DataFolder::WriteText("Corvane_SelfCrossPromo.json", "{\"old\": true}"));
  // Shorter than the first text on purpose: written over it without truncation, the file would
  // read {}old": true}.
  ASSERT_TRUE(DataFolder::WriteText("Corvane_SelfCrossPromo.json", "{}"));
  // The zero byte would cut the data short if it were handled as a C string.
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x00, 0xff};
  ASSERT_TRUE(DataFolder::WriteBytes("SelfCrossPromo_0.png", png));

  EXPECT_EQ(DataFolder::ReadText("Corvane_SelfCrossPromo.json"), "{}");
  EXPECT_EQ(DataFolder::ReadBytes("SelfCrossPromo_0.png"), png);
  std::vector<std::string> names = Names();
  // A directory is listed in no particular order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Corvane_SelfCrossPromo.json", "SelfCrossPromo_0.png"}));

  // An empty file gives an empty string, which is distinct from the nullopt of a missing one.
  ASSERT_TRUE(DataFolder::WriteText("empty.txt", ""));
  EXPECT_EQ(DataFolder::ReadText("empty.txt"), "");
}

TEST_F(DataFolderTest, AFailedWriteLeavesTheOldEntryAndNoTemporaryFile) {
  fs::create_directory(root_ / "taken");  // a rename cannot replace a folder
  LogCapture log;
  EXPECT_FALSE(DataFolder::WriteText("taken", "data"));
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError((root_ / "taken").string()));
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_directory(root_ / "taken"));
}

TEST_F(DataFolderTest, ExistsAndDeleteFollowTheFile) {
  EXPECT_FALSE(DataFolder::Exists("icon.png"));
  ASSERT_TRUE(DataFolder::WriteText("icon.png", "x"));
  EXPECT_TRUE(DataFolder::Exists("icon.png"));
  EXPECT_TRUE(DataFolder::Delete("icon.png"));
  EXPECT_FALSE(DataFolder::Exists("icon.png"));

  LogCapture log;
  EXPECT_FALSE(DataFolder::Delete("icon.png"));
  EXPECT_EQ(log.CountErrors(), 1);
}

TEST_F(DataFolderTest, NamesThatAreNotPlainFileNamesAreRefusedWithOneLine) {
  // The folder exists, so sub/file.txt is refused for its name and not because its parent is
  // missing.
  fs::create_directory(root_ / "sub");
  const char* refused[] = {"", ".", "..", "../escape.txt", "/tmp/absolute.txt", "sub/file.txt", "a/../b"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_FALSE(DataFolder::WriteText(name, "data"));
    EXPECT_EQ(DataFolder::ReadText(name), std::nullopt);
    EXPECT_FALSE(DataFolder::Exists(name));
    EXPECT_FALSE(DataFolder::Delete(name));
    // One line for each of the four calls above, Exists included.
    EXPECT_EQ(log.CountErrors(), 4);
    EXPECT_TRUE(log.ContainsError("not a plain file name"));
  }
  EXPECT_FALSE(fs::exists(root_.parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(root_ / "sub" / "file.txt"));
  // Leading dots are accepted as long as the name is not just "." or "..".
  EXPECT_TRUE(DataFolder::IsPlainName("..hidden"));
  EXPECT_TRUE(DataFolder::IsPlainName(".cache"));
}

TEST_F(DataFolderTest, AMissingFileReadsAsNothingWithOneLineNamingIt) {
  LogCapture log;
  EXPECT_EQ(DataFolder::ReadText("missing.json"), std::nullopt);
  EXPECT_EQ(DataFolder::ReadBytes("missing.png"), std::nullopt);
  EXPECT_EQ(log.CountErrors(), 2);
  EXPECT_TRUE(log.ContainsError((root_ / "missing.json").string()));
  EXPECT_TRUE(log.ContainsError((root_ / "missing.png").string()));
}

TEST_F(DataFolderTest, ABoundedReadRefusesALargerFileWithOneLineBeforeReadingIt) {
  ASSERT_TRUE(DataFolder::WriteText("ten.json", "0123456789"));
  // The limit is inclusive: 10 bytes pass with a limit of 10, and fail below with a limit of 9.
  EXPECT_EQ(DataFolder::ReadText("ten.json", 10), "0123456789");
  struct Case {
    std::uintmax_t fileBytes;
    std::size_t limit;
  };
  // Sparse: a file that would take 4 GiB to read is refused from its size alone.
  for (const Case c : {Case{10, 9}, Case{std::uintmax_t{4} << 30, std::size_t{1} << 20}}) {
    fs::resize_file(root_ / "ten.json", c.fileBytes);
    LogCapture log;
    EXPECT_EQ(DataFolder::ReadText("ten.json", c.limit), std::nullopt);
    ASSERT_EQ(log.CountErrors(), 1);
    EXPECT_EQ(log.Records()[0].text, "cannot read '" + (root_ / "ten.json").string() + "': larger than the " +
                                         std::to_string(c.limit) + " bytes allowed");
    EXPECT_EQ(fs::file_size(root_ / "ten.json"), c.fileBytes) << "the file is left as it was";
  }
}

TEST_F(DataFolderTest, AWriteIntoAFolderThatIsGoneFailsWithOneLine) {
  // This folder is never created, so the test also shows that a write does not create it.
  DataFolder::Use(root_ / "gone");
  LogCapture log;
  EXPECT_FALSE(DataFolder::WriteText("a.txt", "x"));
  EXPECT_EQ(log.CountErrors(), 1);
  EXPECT_TRUE(log.ContainsError((root_ / "gone" / "a.txt").string()));
}

TEST_F(DataFolderTest, PrepareCreatesNestedFoldersAndFailsUnderARegularFile) {
  std::string error;
  EXPECT_TRUE(DataFolder::Prepare(root_ / "a" / "b" / "citybus", error)) << error;
  EXPECT_TRUE(fs::is_directory(root_ / "a" / "b" / "citybus"));
  EXPECT_TRUE(fs::is_empty(root_ / "a" / "b" / "citybus"));  // the probe file is gone again

  // The unnamed stream closes at the end of this statement, so the file is on disk before Prepare
  // runs.
  std::ofstream(root_ / "plain-file") << "x";
  const fs::path under = root_ / "plain-file" / "citybus";
  EXPECT_FALSE(DataFolder::Prepare(under, error));
  EXPECT_NE(error.find(under.string()), std::string::npos) << error;
  // A regular file at the path itself is refused too, not only one above it.
  EXPECT_FALSE(DataFolder::Prepare(root_ / "plain-file", error));
  EXPECT_NE(error.find((root_ / "plain-file").string()), std::string::npos) << error;
}

TEST(DataFolderDefault, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME counts only when it is an absolute path. Empty, unset or relative, it gives way
  // to .local/share under HOME, so relative/xdg with /home/p yields /home/p/.local/share/citybus.
  // With neither variable set the result is an empty path.
  const Case cases[] = {
      {"/data/xdg", "/home/p", "/data/xdg/citybus"},
      {"", "/home/p", "/home/p/.local/share/citybus"},
      {nullptr, "/home/p", "/home/p/.local/share/citybus"},
      {"relative/xdg", "/home/p", "/home/p/.local/share/citybus"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)"));
    // Both are restored at the end of each pass, before the next case sets its own.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataFolder::Default(), fs::path(c.expected));
  }
}
