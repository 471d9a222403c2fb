#include "ads/AdsManager.h"

#include <string>

#include "core/Fields.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "hud/UIMenuDeath.h"
#include "run/gameManager.h"

namespace kage {
namespace {

constexpr const char* kDeathScreenObject = "MyMenuDeath";

}  // namespace

void AdsManager::describe(Fields<AdsManager>& f) { describeSequence(f); }

// The lookup comes before any payment: a scene without its death screen
// pays nothing rather than pay without dimming the button.
void AdsManager::reward() {
  Object* screen = runtime().find(kDeathScreenObject);
  if (!screen) {
    Log::warning(std::string("AdsManager: no object named \"") + kDeathScreenObject + "\"; the coins are not doubled");
    return;
  }
  UIMenuDeath* death = screen->get<UIMenuDeath>();
  if (gameManager* gm = gameManager::Instance()) {
    gm->DobleCoins();
    gm->SomarPropagandas();
  }
  if (death) death->BotaoPropagandaOff();
}

KAGE_REGISTER(AdsManager)

}  // namespace kage
