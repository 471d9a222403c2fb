// AdsManager: the death screen's rewarded video. Its button (the death
// screen's doubling button) runs the check-then-video sequence of
// AdsSequence; a finished video doubles the run's coins once:
//
//   1. finds the object named "MyMenuDeath" and its UIMenuDeath; without
//      that object nothing is paid
//   2. gameManager's DobleCoins: the run's coins double, the doubled part
//      is saved into the balance, the coin tally starts
//   3. gameManager's SomarPropagandas: one more watched video saved
//   4. the death screen's BotaoPropagandaOff: the button goes dim and
//      stops taking presses, so a run is doubled at most once
//
// One per game scene. Scene data:
//
//   { "type": "AdsManager", "canvasInternet": "Canvas/NoInternet" }
//
// The doubling button binds "ShowRewardAd"; UIManager's
// closeInternetPopup hides the pop-up again.
#pragma once

#include "ads/AdsSequence.h"

namespace kage {

class AdsManager : public AdsSequence {
  KAGE_COMPONENT(AdsManager)
 public:
  static void describe(Fields<AdsManager>& f);

 protected:
  void reward() override;
};

}  // namespace kage
