// SomaCoinsUI: the main menu's coin tally (CoinTally.h has the mechanism).
// AdsManagerShop makes it from its RewardDecrease template after a paid
// video, in the frame that asks for the menu's reload; the tally keeps
// itself across that reload and counts the 500 paid onto the balance
// while the paid amount counts down.
//
// One at a time: a tally made while a live one is registered removes
// itself at once and the running one goes on.
//
// The balance it counts: its first frame comes after the reloaded menu's
// (a kept object's first frame follows those of the scene it was carried
// into), so MainMenu's Moedas is the freshly loaded balance, 500 included.
// The figure starts from that balance less the 500 and ends on it, so that
// the balance the player watches stops where the saved one is and the
// plain label that comes back after the tally shows the same number. (As
// with every count-up, the last frame may pass it by one frame's growth.)
//
// The template (assets/templates/CoinTallyMenu.json) is tagged
// "CoinTextAnim", holds the amount paid in "QuantidadeCoins", and places
// its labels over the menu's balance figure; "nameScene" is the menu's
// scene name, so that leaving the menu during the count removes it.
#pragma once

#include "hud/CoinTally.h"

namespace kage {

class MainMenu;

class SomaCoinsUI : public CoinTally {
  KAGE_COMPONENT(SomaCoinsUI)
 public:
  // The growth of the balance figure: the menu video's reward.
  static constexpr float kMenuReward = 500;

  static void describe(Fields<SomaCoinsUI>& f);
  ~SomaCoinsUI() override;

  // The registered menu tally, or nullptr.
  static SomaCoinsUI* instance() { return instance_; }

  // The menu, found on the first frame on the object "Canvas Geral".
  Ref<MainMenu> mainMenu;

  void onCreate() override;
  void onFirstFrame() override;
  void onRemove() override;

 private:
  static inline SomaCoinsUI* instance_ = nullptr;
};

}  // namespace kage
