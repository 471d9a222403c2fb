#include "menus/MainMenu.h"

#include <string>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "services/SaveStore.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr int kMissingKey = 0;
constexpr const char* kMetreSuffix = " m";

}  // namespace

void MainMenu::describe(Fields<MainMenu>& f) {
  f.field("TextRecorde", &MainMenu::TextRecorde)
      .field("TextMoedas", &MainMenu::TextMoedas)
      .field("GOTextMoedas", &MainMenu::GOTextMoedas)
      .field("canvasInternet", &MainMenu::canvasInternet)
      .state("recorde", &MainMenu::recorde)
      .state("Moedas", &MainMenu::Moedas)
      .operation("closeInternetPopup", &MainMenu::closeInternetPopup);
}

void MainMenu::onFirstFrame() {
  recorde = SaveStore::loadInt(kRecordKey, kMissingKey);
  Moedas = SaveStore::loadInt(kCoinsKey, kMissingKey);
  if (Label* l = TextRecorde.get()) l->setText(std::to_string(recorde) + kMetreSuffix);
  if (Label* l = TextMoedas.get()) l->setText(std::to_string(Moedas));
}

void MainMenu::onFixedStep() {
  if (Object* label = GOTextMoedas.get()) label->setActive(runtime().findWithTag(kCoinTallyTag) == nullptr);
}

void MainMenu::closeInternetPopup() {
  if (Object* popup = canvasInternet.get()) popup->setActive(false);
}

KAGE_REGISTER(MainMenu)

}  // namespace kage
