/*
 * Counts each start of the dialog's host screen and opens the panel when it is due. StarFunction
 * empties the row before filling it and keeps the choice in Count, which SubmitButton then uses to
 * pick the store page or the thank-you panel. Either way SubmitButton first stores the rating
 * flag, and that flag keeps Start from opening the dialog again.
 */
#include "frontend/RateUsScript.h"

#include <cassert>

#include "game/PrefKeys.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/PreferenceStore.h"

void RateUsScript::Start() {
  instance = this;
  assert(Stars.size() >= StarCount && "the rate-us dialog needs five star buttons");
  SetAllStarsToEmpty();
  SetShown(SubmittButton, false);
  const int visits = PrefKeys::AddToCounter(PrefKeys::PrivacyPanel, 1);
  // AddToCounter returns the raised count, so from an empty store the dialog opens on visits 3, 6,
  // 9.
  if (visits % 3 == 0 && !PrefKeys::IsRated(PreferenceStore::GetInt(PrefKeys::Rating, 0))) {
    SetShown(Rate_UsPanel, true);
  }
}

void RateUsScript::SetStar(int index, const std::shared_ptr<const Sprite>& face) {
  if (index < 0 || index >= static_cast<int>(Stars.size())) return;
  Button* star = Stars[static_cast<size_t>(index)].Get();
  if (!star) return;
  if (Image* image = star->GetGameObject().GetComponentInChildren<Image>(true)) image->sprite = face;
}

void RateUsScript::SetAllStarsToEmpty() {
  Count = 0;
  for (int i = 0; i < static_cast<int>(Stars.size()); ++i) SetStar(i, Empty);
}

void RateUsScript::StarFunction(int index) {
  if (index < 0 || index >= StarCount) return;
  SetAllStarsToEmpty();
  // Set after the reset, which puts Count back to 0. Index 3 fills stars 0 to 3.
  Count = index;
  for (int i = 0; i <= index; ++i) SetStar(i, Filled);
  SetShown(SubmittButton, true);
}

void RateUsScript::SubmitButton() {
  PreferenceStore::SetInt(PrefKeys::Rating, 1);
  // Count is 0-based: 2 means three stars and leads to the thank-you panel, 3 means four stars and
  // opens the store page.
  if (Count <= 2) {
    ShowRatingSubmittedPanel();
  } else {
    SetShown(Rate_UsPanel, false);
    Application::OpenURL(StoreDetailsBase + Application::Identifier());
  }
}

void RateUsScript::ShowRatingSubmittedPanel() {
  SetShown(Rate_UsPanel, false);
  StartCoroutine(RatingSubmittedPanelDelay());
}

TimedRoutine RateUsScript::RatingSubmittedPanelDelay() {
  SetShown(RatingSubmittedPanel, true);
  co_await WaitForSeconds{ThankYouSeconds};
  SetShown(RatingSubmittedPanel, false);
  SetShown(SubmittButton, false);
}
