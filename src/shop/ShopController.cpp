/*
 * Runs the shop screen: it loads the player's saved totals, opens and closes the panels with their
 * sounds, and unlocks skins. There are two ways to get one: ConfirmarCompra() spends coins, while
 * ConfirmarAdquirir() checks a total through claim() and spends nothing. Both read CustoSkin and
 * NomeSkin as they stand at that moment, so the chosen skin must be filled in before either runs.
 * A refusal opens a notice over the panel, and closing the panel closes the notice too.
 */
#include "shop/ShopController.h"

#include <string>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"
#include "shop/SkinKinds.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kClickSound = "NormalSound";
constexpr const char* kBackSound = "ReturnSound";
constexpr const char* kRefuseSound = "NegateSound";
constexpr const char* kApproveSound = "AprovadoSound";

// An empty reference is passed over, so a panel that is not set in the scene does no harm.
void show(const ObjectRef& o, bool shown) {
  if (Object* object = o.get()) object->setActive(shown);
}

}  // namespace

void ShopController::describe(Fields<ShopController>& f) {
  f.state("Moedas", &ShopController::Moedas)
      .state("Recorde", &ShopController::Recorde)
      .state("TotalInimigosMortos", &ShopController::TotalInimigosMortos)
      .state("TotalPropagandas", &ShopController::TotalPropagandas)
      .state("QuantidadeNotificacoes", &ShopController::QuantidadeNotificacoes)
      .field("NameMenu", &ShopController::NameMenu)
      .state("audioManager", &ShopController::audioManager)
      .field("MoedasAdquiridas", &ShopController::MoedasAdquiridas)
      .field("SistemaCompra", &ShopController::SistemaCompra)
      .field("SistemaDescricao", &ShopController::SistemaDescricao)
      .field("SistemaAdquirir", &ShopController::SistemaAdquirir)
      .field("ValidacaoCusto", &ShopController::ValidacaoCusto)
      .field("ValidacaoAdquirir", &ShopController::ValidacaoAdquirir)
      .state("CustoSkin", &ShopController::CustoSkin)
      .state("NomeSkin", &ShopController::NomeSkin)
      .state("TipoAdquirir", &ShopController::TipoAdquirir)
      .operation("OpenDescricao", &ShopController::OpenDescricao)
      .operation("CloseDescricao", &ShopController::CloseDescricao)
      .operation("OpenSistemaCompra", &ShopController::OpenSistemaCompra)
      .operation("CloseSistemaCompra", &ShopController::CloseSistemaCompra)
      .operation("OpenValidacaoCusto", &ShopController::OpenValidacaoCusto)
      .operation("CloseValidacaoCusto", &ShopController::CloseValidacaoCusto)
      .operation("OpenSistemaAdquirir", &ShopController::OpenSistemaAdquirir)
      .operation("CloseSistemaAdquirir", &ShopController::CloseSistemaAdquirir)
      .operation("OpenValidacaoAdquirir", &ShopController::OpenValidacaoAdquirir)
      .operation("CloseValidacaoAdquirir", &ShopController::CloseValidacaoAdquirir)
      .operation("ReturnMainMenu", &ShopController::ReturnMainMenu)
      .operation("ConfirmarCompra", &ShopController::ConfirmarCompra)
      .operation("ConfirmarAdquirir", &ShopController::ConfirmarAdquirir);
}

// At creation, so that every card's first frame compares against loaded
// totals, whatever the order of the scene's objects.
void ShopController::onCreate() {
  // A missing entry and an unreadable one both give 0 here. The totals are not read again later,
  // so a value saved elsewhere while the shop is up does not show in them.
  TotalInimigosMortos = SaveStore::loadInt(kKillsKey, 0);
  TotalPropagandas = SaveStore::loadInt(kVideosKey, 0);
  Recorde = SaveStore::loadInt(kRecordKey, 0);
  Moedas = SaveStore::loadInt(kCoinsKey, 0);
}

void ShopController::onFirstFrame() {
  audioManager = AudioManager::named(runtime());
  if (MoedasAdquiridas) showBalance();
}

void ShopController::showBalance() {
  if (Label* l = MoedasAdquiridas.get()) l->setText(std::to_string(Moedas));
}

void ShopController::play(const char* sound) {
  // Looks again when the first frame found no manager; if there is still none, the sound is
  // skipped and the caller carries on.
  if (!audioManager) audioManager = AudioManager::named(runtime());
  if (AudioManager* registry = audioManager.get()) registry->Play(sound);
}

void ShopController::OpenDescricao() {
  play(kClickSound);
  show(SistemaDescricao, true);
}

void ShopController::CloseDescricao() {
  play(kBackSound);
  show(SistemaDescricao, false);
}

void ShopController::OpenSistemaCompra() {
  play(kClickSound);
  show(SistemaCompra, true);
}

void ShopController::CloseSistemaCompra() {
  play(kBackSound);
  show(SistemaCompra, false);
  // Hides the refusal notice as well, or it would still be showing when the panel is next opened.
  // That call plays no sound, so one back sound is heard.
  CloseValidacaoCusto();
}

void ShopController::OpenValidacaoCusto() {
  play(kRefuseSound);
  show(ValidacaoCusto, true);
}

void ShopController::CloseValidacaoCusto() { show(ValidacaoCusto, false); }

void ShopController::OpenSistemaAdquirir() {
  play(kClickSound);
  show(SistemaAdquirir, true);
}

void ShopController::CloseSistemaAdquirir() {
  play(kBackSound);
  show(SistemaAdquirir, false);
  CloseValidacaoAdquirir();
}

void ShopController::OpenValidacaoAdquirir() {
  play(kRefuseSound);
  show(ValidacaoAdquirir, true);
}

void ShopController::CloseValidacaoAdquirir() { show(ValidacaoAdquirir, false); }

void ShopController::ReturnMainMenu() {
  play(kBackSound);
  runtime().loadScene(NameMenu);
}

void ShopController::ConfirmarCompra() {
  // A balance equal to the cost is enough: 100 coins buy a skin costing 100 and leave 0.
  if (Moedas < CustoSkin) {
    OpenValidacaoCusto();
    return;
  }
  play(kApproveSound);
  Moedas -= CustoSkin;
  SaveStore::saveInt(kCoinsKey, Moedas);
  // The skin's name is itself the save key, so it must be a plain file name; SaveStore throws
  // std::invalid_argument for an empty one or one with a slash.
  SaveStore::saveBool(NomeSkin, true);
  showBalance();
  CloseSistemaCompra();
}

// The total is a threshold and is not reduced: with a cost of 50, a total of 49 opens the notice,
// while 50 unlocks the skin and still counts in full toward others.
void ShopController::claim(int total) {
  if (total < CustoSkin) {
    OpenValidacaoAdquirir();
    return;
  }
  play(kApproveSound);
  SaveStore::saveBool(NomeSkin, true);
  CloseSistemaAdquirir();
}

void ShopController::ConfirmarAdquirir() {
  // The kind picks which total is measured against CustoSkin; a kind that matches none of the
  // three does nothing, without a sound or a notice.
  if (TipoAdquirir == skinKinds::kRecord) claim(Recorde);
  if (TipoAdquirir == skinKinds::kEnemies) claim(TotalInimigosMortos);
  if (TipoAdquirir == skinKinds::kVideos) claim(TotalPropagandas);
}

KAGE_REGISTER(ShopController)

}  // namespace kage
