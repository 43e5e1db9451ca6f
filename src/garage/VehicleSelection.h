// The garage screen: one bus on show at a time, stepped through with the arrows; its name, four
// stat bars that ease toward its stats, and its price or "OWNED"; buying with the XP balance,
// six fixed body tints, and choosing an owned bus for the next mission. Reached as `instance`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Handle.h"
#include "platform/Slider.h"
#include "platform/Template.h"
#include "platform/Text.h"
#include "platform/audio/AudioSource.h"
#include "platform/rendering/Material.h"

class VehicleSelection : public Behaviour {
 public:
  static inline ::Handle<VehicleSelection> instance;  // the garage of the loaded scene

  // ---- designer values; every per-vehicle list has one entry per entry of Cars ----
  ::Handle<AudioSource> ClickSound;        // every button but the six tints
  ::Handle<GameObject> WarningPanel;       // shown 1 s when a purchase is refused for want of XP
  // Beside the bus while it is for sale and the balance is short of its price, with how much
  // more it takes (NeedMoreText: "NEED 600 XP MORE"); BUY is greyed out and presses nothing then.
  ::Handle<GameObject> NeedMorePanel;
  ::Handle<Text> NeedMoreText;
  ::Handle<GameObject> ColorSelection;     // the paint controls; shown while the bus on show is owned
  ::Handle<GameObject> SpawnPoint;         // where the bus on show stands
  std::vector<Template> Cars;            // one template per vehicle index: defines n
  std::vector<std::shared_ptr<Material>> BodyMaterial;  // body of each bus, tinted by the tints
  std::vector<std::string> Name;
  std::vector<int> Price;                // XP [>= 0]
  ::Handle<Slider> Speed, Acceleration, Grip;  // stat bars of the bus on show
  ::Handle<Slider> Handle;  // (the name shadows the handle template here: write ::Handle)
  std::vector<float> SpeedValue, AccelerationValue, HandleValue, GripValue;  // [0, 100]
  ::Handle<Text> PriceText, NameText, EarningText;
  ::Handle<GameObject> LeftBtn, RightBtn, selectbtn, buyBtn;

  // ---- run time ----
  int carindex = 0;           // the bus on show; every load of the garage starts at 0
  ::Handle<GameObject> TempCar;  // the bus on show, made from Cars[carindex]

  static constexpr float WarningSeconds = 1.0f;  // game seconds
  static constexpr float BarEasePerSecond = 3.0f;

  // ---- button actions ----
  void LeftBtnFun();
  void RightBtnFun();
  void BuyBtn();
  void SelectBtn();  // stores "SelectedCar" and loads "LevelSelection"
  void BackToMainMenu();
  void SetYellowColor();
  void SetBlackColor();
  void SetBlueColor();
  void SetRedColor();
  void SetGreenColor();
  void SetWhiteColor();
  void WatchVideo();  // the click; the scene binds the rewarded video beside it

  int VehicleCount() const { return static_cast<int>(Cars.size()); }
  bool IsOwned(int vehicle) const;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void StartFunctionCall();
  void ShowCar();
  void RefreshPriceBlock();
  void ShowOwned();
  void ShowAffordable();
  void Tint(Color c);
  TimedRoutine WarningDelay();

  int shownEarning_ = -1;   // what EarningText shows, so a steady frame builds no text
  int shownShortfall_ = -1;  // what NeedMoreText shows
};
