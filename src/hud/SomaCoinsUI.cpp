#include "hud/SomaCoinsUI.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/KeptSingleton.h"
#include "hud/NumberText.h"
#include "menus/MainMenu.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kSupplierObject = "Canvas Geral";

}  // namespace

void SomaCoinsUI::describe(Fields<SomaCoinsUI>& f) {
  describeTally(f);
  f.state("mainMenu", &SomaCoinsUI::mainMenu);
}

SomaCoinsUI::~SomaCoinsUI() { forgetCopy(instance_, this); }

// A tally whose removal is already asked for is on its way out: it no
// longer holds the place.
void SomaCoinsUI::onCreate() { keepFirstCopy(instance_, *this); }

void SomaCoinsUI::onRemove() { forgetCopy(instance_, this); }

void SomaCoinsUI::onFirstFrame() {
  if (object().removed()) return;
  Object* holder = runtime().find(kSupplierObject);
  mainMenu = holder ? holder->get<MainMenu>() : nullptr;
  startCountDown();
  // Without the menu there is no balance to count: only the amount counts.
  MainMenu* menu = mainMenu.get();
  if (!menu) return;
  // The balance before the payment, shown first and counted up from.
  const auto before = static_cast<float>(static_cast<double>(menu->Moedas) - kMenuReward);
  startCountUp(before, kMenuReward, wholeNumber(before));
}

KAGE_REGISTER(SomaCoinsUI)

}  // namespace kage
