// SomaCoinsUIGame: the death screen's coin tally (CoinTally.h has the
// mechanism). gameManager's DobleCoins makes it from its coinAnimationUI
// template after a finished video; on its first frame it takes the run's
// coins before the doubling (TempMoedas) as the amount counted down, shows
// the doubled coins (QuantidadeAtualMoedas), and counts the figure from N
// up to 2N while the amount counts from N down to 0. It ends with its scene.
//
// The template (assets/templates/CoinTallyGame.json) is tagged
// "CoinTextAnim" and places its two labels over the death screen's coin
// figure; "nameScene" is the game scene's name.
#pragma once

#include "hud/CoinTally.h"

namespace kage {

class gameManager;

class SomaCoinsUIGame : public CoinTally {
  KAGE_COMPONENT(SomaCoinsUIGame)
 public:
  static void describe(Fields<SomaCoinsUIGame>& f);

  // The run's state, found on the first frame on the object "GameManager".
  Ref<kage::gameManager> gameManager;

  void onFirstFrame() override;
};

}  // namespace kage
