#include "garage/VehicleSelection.h"

#include <algorithm>

#include "game/PrefKeys.h"
#include "frontend/LoadingManager.h"
#include "game/SceneNames.h"
#include "game/ScreenSound.h"
#include "platform/Button.h"
#include "platform/Debug.h"
#include "platform/Object.h"
#include "platform/PreferenceStore.h"
#include "platform/Time.h"

namespace {

void SetText(const Handle<Text>& t, const std::string& text) {
  if (Text* label = t.Get(); label && label->text != text) label->text = text;
}

// The content checks every per-vehicle list against the vehicle count when it loads; this
// keeps a list that was never filled (a test fixture, say) from being read past its end.
template <class T>
T At(const std::vector<T>& list, int index, T fallback = T{}) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : fallback;
}

std::string Xp(int amount) { return std::to_string(amount) + " XP"; }

}  // namespace

bool VehicleSelection::IsOwned(int vehicle) const {
  return PrefKeys::IsCarOwned(PreferenceStore::GetInt(PrefKeys::CarKey(vehicle), 0));
}

void VehicleSelection::OnEnable() {
  instance = this;
  Time::SetTimeScale(1.0f);
  ScreenSound::FollowSavedChoice();
  StartFunctionCall();
  ShowCar();
}

void VehicleSelection::StartFunctionCall() {
  SetShown(LeftBtn, false);
  PreferenceStore::SetInt(PrefKeys::CarKey(0), 1);
  SetText(EarningText, Xp(PreferenceStore::GetInt(PrefKeys::Earning, 0)));
  SetText(PriceText, "OWNED");
  SetShown(ColorSelection, true);
  SetShown(NeedMorePanel, false);
  SetText(NameText, At(Name, carindex));
}

// Replaces the bus on show with Cars[carindex] at the spawn point. Enabling the screen again
// without a reload therefore still leaves exactly one bus on show.
void VehicleSelection::ShowCar() {
  if (GameObject* old = TempCar.Get()) Object::Destroy(*old);
  TempCar = nullptr;
  if (carindex < 0 || carindex >= VehicleCount() || !Cars[static_cast<size_t>(carindex)].IsSet()) return;
  Vector3 position;
  Quaternion rotation;
  if (GameObject* spot = SpawnPoint.Get()) {
    position = spot->GetTransform().Position();
    rotation = spot->GetTransform().Rotation();
  }
  TempCar = Object::Instantiate(Cars[static_cast<size_t>(carindex)], position, rotation);
}

void VehicleSelection::Update() {
  const int earning = PreferenceStore::GetInt(PrefKeys::Earning, 0);
  if (earning != shownEarning_) {
    SetText(EarningText, Xp(earning));
    shownEarning_ = earning;
  }
  if (IsOwned(carindex)) {
    SetText(PriceText, "OWNED");
    SetShown(buyBtn, false);
    SetShown(selectbtn, true);
    SetShown(NeedMorePanel, false);
  } else {
    ShowAffordable();  // a balance changed elsewhere (a rewarded video) shows at once
  }
  // Each frame closes the same share of the gap: about 95 % of it within a second.
  const float t = std::min(1.0f, BarEasePerSecond * Time::DeltaTime());
  const std::pair<const ::Handle<Slider>*, const std::vector<float>*> bars[] = {
      {&Speed, &SpeedValue}, {&Acceleration, &AccelerationValue}, {&Handle, &HandleValue}, {&Grip, &GripValue}};
  for (const auto& [bar, values] : bars) {
    Slider* slider = bar->Get();
    if (!slider) continue;
    const float target = At(*values, carindex);
    slider->SetValue(slider->Value() + (target - slider->Value()) * t);
  }
}

void VehicleSelection::LeftBtnFun() {
  ScreenSound::Click(ClickSound);
  if (carindex >= 1) {
    --carindex;
    ShowCar();
    SetText(NameText, At(Name, carindex));
    SetShown(RightBtn, true);
  }
  if (carindex == 0) {
    SetShown(LeftBtn, false);
    SetShown(RightBtn, true);
  }
  RefreshPriceBlock();
}

void VehicleSelection::RightBtnFun() {
  ScreenSound::Click(ClickSound);
  if (carindex < VehicleCount() - 1) {
    ++carindex;
    ShowCar();
    SetText(NameText, At(Name, carindex));
    SetShown(LeftBtn, true);
  }
  if (carindex == VehicleCount() - 1) {
    SetShown(RightBtn, false);
    SetShown(LeftBtn, true);
  }
  RefreshPriceBlock();
}

void VehicleSelection::ShowOwned() {
  SetText(PriceText, "OWNED");
  SetShown(buyBtn, false);
  SetShown(selectbtn, true);
  SetShown(ColorSelection, true);
  SetShown(NeedMorePanel, false);
}

// BUY of a bus for sale: pressable only when the balance covers the price; otherwise greyed,
// with the shortfall beside the bus.
void VehicleSelection::ShowAffordable() {
  const int shortfall = std::max(0, At(Price, carindex) - PreferenceStore::GetInt(PrefKeys::Earning, 0));
  if (GameObject* buy = buyBtn.Get()) {
    if (Button* b = buy->GetComponent<Button>()) b->SetInteractable(shortfall == 0);
  }
  SetShown(NeedMorePanel, shortfall > 0);
  if (shortfall > 0 && shortfall != shownShortfall_) {
    SetText(NeedMoreText, "NEED " + Xp(shortfall) + " MORE");
    shownShortfall_ = shortfall;
  }
}

void VehicleSelection::RefreshPriceBlock() {
  if (IsOwned(carindex)) {
    ShowOwned();
    return;
  }
  SetShown(buyBtn, true);
  SetShown(selectbtn, false);
  SetShown(ColorSelection, false);
  SetText(PriceText, "BUY: " + Xp(At(Price, carindex)));
  ShowAffordable();
}

void VehicleSelection::BuyBtn() {
  ScreenSound::Click(ClickSound);
  const int balance = PreferenceStore::GetInt(PrefKeys::Earning, 0);
  const int price = At(Price, carindex);
  if (balance >= price) {
    // Ownership and price are saved together: never a bus for free, never XP gone for nothing.
    PreferenceStore::Batch together;
    PreferenceStore::SetInt(PrefKeys::CarKey(carindex), 1);
    PrefKeys::AddToCounter(PrefKeys::Earning, -price);
    ShowOwned();
  } else {
    // Each refusal runs its own routine, so the panel goes 1 s after the first of them.
    StartCoroutine(WarningDelay());
  }
}

TimedRoutine VehicleSelection::WarningDelay() {
  SetShown(WarningPanel, true);
  co_await WaitForSeconds{WarningSeconds};
  SetShown(WarningPanel, false);
}

void VehicleSelection::SelectBtn() {
  ScreenSound::Click(ClickSound);
  PreferenceStore::SetInt(PrefKeys::SelectedCar, carindex);
  if (LoadingManager* loader = LoadingManager::instance.Get()) {
    loader->LoadScene(SceneNames::LevelSelection);
  } else {
    Debug::LogError("VehicleSelection: no scene loader here to load 'LevelSelection'");
  }
}

void VehicleSelection::BackToMainMenu() {
  ScreenSound::Click(ClickSound);
  if (LoadingManager* loader = LoadingManager::instance.Get()) {
    loader->LoadScene(SceneNames::MainMenu);
  } else {
    Debug::LogError("VehicleSelection: no scene loader here to load 'MainMenu'");
  }
}

void VehicleSelection::Tint(Color c) {
  if (const std::shared_ptr<Material> body = At(BodyMaterial, carindex)) body->SetColor(c);
}

void VehicleSelection::SetYellowColor() { Tint({1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}); }
void VehicleSelection::SetBlackColor() { Tint({0, 0, 0, 1}); }
void VehicleSelection::SetBlueColor() { Tint({0, 0, 1, 1}); }
void VehicleSelection::SetRedColor() { Tint({1, 0, 0, 1}); }
void VehicleSelection::SetGreenColor() { Tint({0, 1, 0, 1}); }
void VehicleSelection::SetWhiteColor() { Tint({1, 1, 1, 1}); }

void VehicleSelection::WatchVideo() { ScreenSound::Click(ClickSound); }

