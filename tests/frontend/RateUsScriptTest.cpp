/*
 * Plays through repeated visits to the rating dialog and checks when it opens, how the stars fill
 * and what submitting does. Visit replaces the host with a new one and runs a frame, in which the
 * start step counts the visit and decides whether to open the dialog. The count and the rating
 * live in the preferences and so outlast each host, which is what lets the tests step through many
 * visits. ThirdVisit sets the count so that the dialog opens, after which a test presses stars and
 * submits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "content/UiFactory.h"
#include "game/PrefKeys.h"
#include "frontend/RateUsScript.h"

namespace {

// The dialog on a host that stays shown: five star buttons with an image below each, a submit
// button and a thank-you panel. The dialog starts hidden and the submit button shown, so the
// start step is seen to set them.
class RateUs : public EngineTest {
 protected:
  // The old host gets a frame to go before the new one is built. The canvas is active from the
  // beginning, so all fields must be set before Frames(1) runs the start step.
  RateUsScript& Visit() {
    if (host_) {
      Object::Destroy(*host_);
      Frames(1);
    }
    Canvas& canvas = UiFactory::MakeCanvas("host");
    RateUsScript& r = canvas.GetGameObject().AddComponent<RateUsScript>();
    r.Empty = empty_;
    r.Filled = filled_;
    r.StoreDetailsBase = "https://store.example.com/store/apps/details?id=";
    Panel& dialog = UiFactory::MakePanel(canvas, "dialog", 0, 0, 10, 10);
    for (int i = 0; i < 5; ++i) {
      // The index is captured by value, so each button reports its own number, 0 to 4. The
      // reference to the script holds because the buttons sit on the same canvas.
      Button& star = UiFactory::MakeButton(dialog, "star", "", 0, 0, 10, 10, [&r, i] { r.StarFunction(i); });
      // The images start out filled, so a row of empty stars proves that the start step reset
      // them.
      UiFactory::MakeImage(star, "image", 0, 0, 10, 10).sprite = filled_;
      r.Stars.emplace_back(star);
    }
    r.SubmittButton = UiFactory::MakeButton(dialog, "submit", "", 0, 0, 10, 10).GetGameObject();
    dialog.GetGameObject().SetActive(false);
    r.Rate_UsPanel = dialog.GetGameObject();
    Panel& thanks = UiFactory::MakePanel(canvas, "thanks", 0, 0, 10, 10);
    thanks.GetGameObject().SetActive(false);
    r.RatingSubmittedPanel = thanks.GetGameObject();
    host_ = &canvas.GetGameObject();
    rate_ = &r;
    Frames(1);
    return r;
  }
  // The stars as they look: '*' filled, '.' empty.
  std::string StarsShown() const {
    std::string out;
    for (const auto& star : rate_->Stars) {
      out += star->GetGameObject().GetComponentInChildren<Image>(true)->sprite == filled_ ? '*' : '.';
    }
    return out;
  }
  bool DialogShown() const { return rate_->Rate_UsPanel->ActiveSelf(); }
  bool SubmitShown() const { return rate_->SubmittButton->ActiveSelf(); }
  bool ThanksShown() const { return rate_->RatingSubmittedPanel->ActiveSelf(); }
  // Shows the dialog the way a third visit does.
  RateUsScript& ThirdVisit() {
    // The start step adds one, so a stored 2 becomes 3 and the dialog opens. This holds only while
    // no rating is stored.
    PreferenceStore::SetInt(PrefKeys::PrivacyPanel, 2);
    RateUsScript& r = Visit();
    EXPECT_TRUE(DialogShown());
    return r;
  }

  std::shared_ptr<const Sprite> empty_ = std::make_shared<Sprite>(Sprite{"empty", nullptr});
  std::shared_ptr<const Sprite> filled_ = std::make_shared<Sprite>(Sprite{"filled", nullptr});
  GameObject* host_ = nullptr;
  RateUsScript* rate_ = nullptr;
};

}  // namespace

TEST_F(RateUs, TheDialogOpensOnEveryThirdVisitUntilRated) {
  struct Case {
    int rating;
    const char* dialogOnVisits1To7;  // 'D' where the dialog opens
  };
  // Unrated, the dialog opens when the count reaches 3 and 6. A rating of 5 keeps it closed just
  // as 1 does.
  for (const Case c : {Case{0, "..D..D."}, Case{1, "......."}, Case{5, "......."}}) {
    PreferenceStore::SetInt(PrefKeys::PrivacyPanel, 0);
    PreferenceStore::SetInt(PrefKeys::Rating, c.rating);
    std::string seen;
    for (int visit = 1; visit <= 7; ++visit) {
      Visit();
      seen += DialogShown() ? 'D' : '.';
      // The count goes up on rated visits too, when the dialog stays closed.
      EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::PrivacyPanel), visit) << "counted at every start";
    }
    EXPECT_EQ(seen, c.dialogOnVisits1To7) << "Rating " << c.rating;
  }
}

TEST_F(RateUs, TheDialogOpensWithFiveEmptyStarsAndNoSubmit) {
  ThirdVisit();
  EXPECT_EQ(StarsShown(), ".....");
  EXPECT_FALSE(SubmitShown());
  // 0 is also the index of the first star, so only the hidden submit button shows that nothing has
  // been chosen.
  EXPECT_EQ(rate_->ChosenStar(), 0);
}

TEST_F(RateUs, ChoosingAStarFillsThatManyAndOffersSubmit) {
  struct Case {
    std::vector<int> presses;
    const char* stars;
    int chosen;
    bool submit;
  };
  // The chosen value is an index, so one star more than its number is filled: pressing 2 fills
  // three. A press out of range leaves an earlier choice as it was, as in the last row.
  const Case cases[] = {
      {{2}, "***..", 2, true},
      {{0}, "*....", 0, true},
      {{4, 1}, "**...", 1, true},  // the last choice counts
      {{5}, ".....", 0, false},    // outside 0..4: nothing happens
      {{-1}, ".....", 0, false},
      {{3, 7}, "****.", 3, true},
  };
  for (const Case& c : cases) {
    ThirdVisit();
    for (int index : c.presses) rate_->StarFunction(index);
    EXPECT_EQ(StarsShown(), c.stars) << c.stars;
    EXPECT_EQ(rate_->ChosenStar(), c.chosen);
    EXPECT_EQ(SubmitShown(), c.submit);
  }
}

TEST_F(RateUs, SubmitThanksForLowRatingsAndSendsHighOnesToTheStore) {
  struct Case {
    int star;  // index of the star pressed, 0 to 4
    bool store;
  };
  const std::string storePage = "https://store.example.com/store/apps/details?id=" + Application::Identifier();
  // The line runs between index 2 and 3: three stars bring the thank-you panel, four open the
  // store page.
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}}) {
    SCOPED_TRACE("star " + std::to_string(c.star + 1));
    // The case before stored a rating of 1, which would keep the dialog closed, and may have
    // opened a page, so both are reset.
    PreferenceStore::SetInt(PrefKeys::Rating, 0);
    Application::Reset();
    ThirdVisit();
    // Goes through the button itself, which also tests that it is wired to StarFunction.
    ASSERT_TRUE(rate_->Stars[static_cast<size_t>(c.star)]->Press());
    rate_->SubmitButton();
    EXPECT_EQ(PreferenceStore::GetInt(PrefKeys::Rating), 1) << "whatever the rating";
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(Application::OpenedUrls(), c.store ? std::vector<std::string>{storePage} : std::vector<std::string>{});
    EXPECT_EQ(ThanksShown(), !c.store);
    // 1.9 s and then 0.2 s more put the two checks on either side of the 2 seconds.
    Seconds(1.9);
    EXPECT_EQ(ThanksShown(), !c.store) << "the thank-you panel stays 2 seconds";
    Seconds(0.2);
    EXPECT_FALSE(ThanksShown());
    // ActiveSelf is the button's own flag, so on the store path it stays true although the dialog
    // around it is hidden.
    EXPECT_EQ(SubmitShown(), c.store) << "the thank-you routine hides the submit button";
  }
}

TEST_F(RateUs, OnceRatedTheDialogNeverComesBack) {
  ThirdVisit();
  rate_->StarFunction(2);
  rate_->SubmitButton();
  std::string seen;
  // The count stands at 3 after ThirdVisit. Without a rating the dialog would open again on visits
  // 6, 9 and 12.
  for (int visit = 4; visit <= 12; ++visit) {
    Visit();
    seen += DialogShown() ? 'D' : '.';
  }
  EXPECT_EQ(seen, ".........");
}
