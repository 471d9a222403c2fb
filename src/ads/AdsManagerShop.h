// AdsManagerShop: the main menu's rewarded video. Its button (the menu's
// video button) runs the check-then-video sequence of AdsSequence; a
// finished video pays 500 coins (RecompensaPropaganda):
//
//   1. Moedas += 500
//   2. saves "totalPropagandasAssistidas" = TotalPropagandas + 1
//   3. saves "Moedas" = Moedas
//   4. asks for a reload of the menu by its build index (it happens at the
//      end of the frame)
//   5. makes a copy of RewardDecrease, the menu's coin tally, at the main
//      camera; the tally keeps itself across the reload and counts the 500
//      onto the balance
//   6. saves "PropagandaAssistida" = now, which starts the menu's 5 minutes
//
// Moedas and TotalPropagandas are read from the save store on the first
// frame; every paid video reloads the menu, which reads them again.
//
// One per menu scene. Scene data:
//
//   { "type": "AdsManagerShop",
//     "RewardDecrease": "CoinTallyMenu",         the tally template
//     "canvasInternet": "Canvas Geral/NoInternet" }
//
// The video button binds "ShowRewardAd"; MainMenu's closeInternetPopup
// hides the pop-up again.
#pragma once

#include "ads/AdsSequence.h"
#include "core/Template.h"

namespace kage {

class AdsManagerShop : public AdsSequence {
  KAGE_COMPONENT(AdsManagerShop)
 public:
  static constexpr int kReward = 500;

  static void describe(Fields<AdsManagerShop>& f);

  TemplateRef RewardDecrease;

  void RecompensaPropaganda();

  void onFirstFrame() override;

 protected:
  void reward() override { RecompensaPropaganda(); }

 private:
  int Moedas = 0;
  int TotalPropagandas = 0;
};

}  // namespace kage
