/*
 * Starts both counts of the tally from gameManager's figures on its first frame, or removes its
 * own object when there is no gameManager to read.
 */
#include "hud/SomaCoinsUIGame.h"

#include <string>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "run/gameManager.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kSupplierObject = "GameManager";

}  // namespace

void SomaCoinsUIGame::describe(Fields<SomaCoinsUIGame>& f) {
  describeTally(f);
  f.state("gameManager", &SomaCoinsUIGame::gameManager);
}

void SomaCoinsUIGame::onFirstFrame() {
  Object* holder = runtime().find(kSupplierObject);
  // The kage:: prefix is needed because the member gameManager hides the class of the same name.
  gameManager = holder ? holder->get<kage::gameManager>() : nullptr;
  kage::gameManager* gm = gameManager.get();
  // Without the run's figures there is nothing to count: the tally goes.
  if (!gm) {
    runtime().remove(object());
    return;
  }
  // Passed below as both the start and the growth: 7 coins count from 7 up to 14.
  QuantidadeCoins = static_cast<float>(gm->TempMoedas);
  startCountDown();
  startCountUp(QuantidadeCoins, QuantidadeCoins, std::to_string(gm->QuantidadeAtualMoedas));
}

KAGE_REGISTER(SomaCoinsUIGame)

}  // namespace kage
