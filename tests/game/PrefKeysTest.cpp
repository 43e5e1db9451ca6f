/*
 * Pins down the names under which settings are stored, how their integer flags are read, the
 * first-run paint rows and the arithmetic of the saved counters. The key and flag tests call plain
 * functions and need no store. The counter tests run on an in-memory database that the fixture
 * installs before each test and removes afterwards, and some read that database directly to
 * confirm that the sum was written through.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/MissionRules.h"
#include "game/PrefKeys.h"
#include "platform/PreferenceStore.h"

namespace {

// Each test gets an empty store of its own.
class PrefKeysTest : public ::testing::Test {
 protected:
  // The member initialiser has already opened the database by the time this runs, and TearDown
  // detaches it before the member is destroyed, so the store does not keep a dangling pointer.
  void SetUp() override { PreferenceStore::Use(db_.get()); }
  void TearDown() override { PreferenceStore::Use(nullptr); }

  std::unique_ptr<PreferenceDatabase> db_ = PreferenceDatabase::OpenInMemory();
};

}  // namespace

TEST(PrefKeys, ComposedKeysPutTheIndexInPlainDecimal) {
  EXPECT_EQ(PrefKeys::CarKey(0), "Car0");
  EXPECT_EQ(PrefKeys::CarKey(12), "Car12");
  EXPECT_EQ(PrefKeys::BusStopKey(2), "BusStop_2");
  EXPECT_EQ(PrefKeys::BusStopKey(105), "BusStop_105");
  // Paint keys put the index before the suffix, unlike the car and bus stop keys.
  EXPECT_EQ(PrefKeys::PaintKey(10, PrefKeys::RedMat), "10RedMat");
  EXPECT_EQ(PrefKeys::PaintKey(3, PrefKeys::neonG), "3neonG");
  EXPECT_EQ(PrefKeys::PaintKey(0, PrefKeys::GlassA), "0GlassA");
  EXPECT_EQ(PrefKeys::CarKey(std::numeric_limits<int>::max()), "Car2147483647");
}

TEST(PrefKeys, FlagConventionsDifferByKey) {
  struct Case {
    const char* flag;
    std::function<bool(int)> isOn;
    bool on0, on1, on2, onMinus1;
  };
  // Two conventions: Car and Traffic are on at exactly 1, so 2 and -1 read as off, while the other
  // four are on at anything but 0.
  const Case cases[] = {
      {"Car", PrefKeys::IsCarOwned, false, true, false, false},
      {"Traffic", PrefKeys::IsTrafficOn, false, true, false, false},
      {"Sound", PrefKeys::IsSoundMuted, false, true, true, true},
      {"PrivacyPolicy", PrefKeys::IsPrivacyAccepted, false, true, true, true},
      {"Rating", PrefKeys::IsRated, false, true, true, true},
      {"Default", PrefKeys::IsDefaultPaintWritten, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    EXPECT_EQ(c.isOn(0), c.on0);
    EXPECT_EQ(c.isOn(1), c.on1);
    EXPECT_EQ(c.isOn(2), c.on2);
    EXPECT_EQ(c.isOn(-1), c.onMinus1);
  }
}

TEST(PrefKeys, FirstRunPaletteIsTwelveRowsInTheirWritingOrder) {
  std::vector<std::string> rows;
  for (const PrefKeys::PaintValue& row : PrefKeys::FirstRunPalette) {
    // std::to_string writes six decimals, so 0.3 becomes "0.300000" and the first three characters
    // give "0.3".
    rows.push_back(PrefKeys::PaintKey(row.vehicle, row.suffix) + "=" + std::to_string(row.value).substr(0, 3));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"0RedMat=0.3", "0GreenMat=0.3", "0BlueMat=0.3", "1RedMat=0.3",
                                            "2BlueMat=0.3", "3GreenMat=0.3", "0neonR=1.0", "0neonG=1.0",
                                            "0neonB=1.0", "1neonR=1.0", "2neonB=1.0", "3neonG=1.0"}));
}

TEST_F(PrefKeysTest, AddToCounterStartsFromZeroAndWritesTheSum) {
  EXPECT_EQ(PrefKeys::AddToCounter(PrefKeys::Earning, MissionRules::Reward), 300);
  EXPECT_EQ(PrefKeys::AddToCounter(PrefKeys::Earning, -300), 0);  // a purchase of exactly the balance
  EXPECT_EQ(PrefKeys::AddToCounter(PrefKeys::PrivacyPanel, 1), 1);
  EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::PrivacyPanel), 1);
  EXPECT_EQ(db_->GetInt(PrefKeys::Earning), 0);
}

TEST_F(PrefKeysTest, AddToCounterSaturatesAtTheIntegerLimits) {
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  struct Case {
    int start, amount, expected;
  };
  // Sums past a limit stop there: Max - 50 + 100 gives Max instead of wrapping to a negative
  // number. Max + Min fits and gives -1, so operands at the limits alone do not cause clamping.
  const Case cases[] = {
      {Max - 50, 100, Max}, {Max, Max, Max},    {Max, 1, Max},      {Min + 5, -100, Min},
      {Min, Min, Min},      {Min, -1, Min},     {Max, Min, -1},     {Max - 1, 1, Max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
    PreferenceStore::SetInt(PrefKeys::Coins, c.start);
    EXPECT_EQ(PrefKeys::AddToCounter(PrefKeys::Coins, c.amount), c.expected);
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Coins), c.expected);
  }
}

TEST_F(PrefKeysTest, AddToCounterOnAFloatKeyCountsFromZeroAndTurnsItIntoAnInteger) {
  PreferenceStore::SetFloat(PrefKeys::Coins, 2.5f);
  // The float does not count as a starting value: the result is 100, not 102, and the key then
  // holds an integer.
  EXPECT_EQ(PrefKeys::AddToCounter(PrefKeys::Coins, 100), 100);
  EXPECT_EQ(db_->GetInt(PrefKeys::Coins), 100);
}
