/*
 * Runs a skin card from its first frame on: it finds the shop controller, writes the card's title,
 * loads the owned flag and then adds to the shop's notification count. The flag is read from the
 * save again on every fixed step, so a skin saved as owned while the shop is open changes its card
 * without a call from outside. The dialog methods write the card's texts into shared labels and
 * leave the pending skin in the controller's fields. A missing controller, label or object is
 * skipped.
 */
#include "shop/SkinBase.h"

#include <string>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"
#include "shop/ShopController.h"
#include "shop/SkinKinds.h"
#include "ui/Label.h"

namespace kage {
namespace {

void show(const ObjectRef& o, bool shown) {
  if (Object* object = o.get()) object->setActive(shown);
}

void write(const Ref<Label>& label, std::string text) {
  if (Label* l = label.get()) l->setText(std::move(text));
}

}  // namespace

void SkinBase::describe(Fields<SkinBase>& f) {
  // These strings are the names that scene data fills and buttons bind to, so renaming one here
  // breaks the scenes that use it.
  f.state("ShopController", &SkinBase::ShopController)
      .field("Titulo", &SkinBase::Titulo)
      .field("Descricao", &SkinBase::Descricao)
      .field("ComoAdquirir", &SkinBase::ComoAdquirir)
      .field("Objetivo", &SkinBase::Objetivo)
      .field("IDSkin", &SkinBase::IDSkin)
      .field("HasNotificacao", &SkinBase::HasNotificacao)
      .field("Valor", &SkinBase::Valor)
      .field("NomeSave", &SkinBase::NomeSave)
      .field("TipoAdquirir", &SkinBase::TipoAdquirir)
      .field("TituloCard", &SkinBase::TituloCard)
      .field("TituloDescricao", &SkinBase::TituloDescricao)
      .field("TextDescricao", &SkinBase::TextDescricao)
      .field("TituloSistemaCompra", &SkinBase::TituloSistemaCompra)
      .field("TextComoAdquirir", &SkinBase::TextComoAdquirir)
      .field("TextObjetivo", &SkinBase::TextObjetivo)
      .field("BotaoComprar", &SkinBase::BotaoComprar)
      .field("BotaoSelecionar", &SkinBase::BotaoSelecionar)
      .field("Notificacao", &SkinBase::Notificacao)
      .state("StatusSkin", &SkinBase::StatusSkin)
      .operation("ChamarDescricao", &SkinBase::ChamarDescricao)
      .operation("ChamarSistemaCompra", &SkinBase::ChamarSistemaCompra)
      .operation("ChamarSistemaAdquirir", &SkinBase::ChamarSistemaAdquirir)
      .operation("SelecionarSkin", &SkinBase::SelecionarSkin)
      .operation("VerificarStatusSkin", &SkinBase::VerificarStatusSkin);
}

void SkinBase::onFirstFrame() {
  if (Object* o = runtime().find(::kage::ShopController::kObjectName))
    ShopController = o->get<::kage::ShopController>();
  write(TituloCard, Titulo);
  // Must come before the counting below, which reads StatusSkin; otherwise a skin already owned
  // would be counted as a notification.
  VerificarStatusSkin();

  ::kage::ShopController* shop = ShopController.get();
  if (!shop) return;
  // Coin cards count whatever HasNotificacao says; goal cards get past the next check only with it
  // set. A total equal to the price is enough: 500 coins count for a Valor of 500.
  if (shop->Moedas >= Valor && TipoAdquirir == skinKinds::kCoins && !StatusSkin) shop->QuantidadeNotificacoes += 1;
  if (!HasNotificacao) return;

  const bool reached = (shop->Recorde >= Valor && TipoAdquirir == skinKinds::kRecord) ||
                       (shop->TotalInimigosMortos >= Valor && TipoAdquirir == skinKinds::kEnemies) ||
                       (shop->TotalPropagandas >= Valor && TipoAdquirir == skinKinds::kVideos);
  if (!reached) return;
  show(Notificacao, true);
  if (!StatusSkin) shop->QuantidadeNotificacoes += 1;
}

void SkinBase::onFixedStep() { VerificarStatusSkin(); }

void SkinBase::VerificarStatusSkin() {
  // With no saved key StatusSkin keeps its value, so a card never saved stays as the scene set it
  // up.
  if (SaveStore::exists(NomeSave)) StatusSkin = SaveStore::loadBool(NomeSave, false);
  if (!StatusSkin) return;
  show(BotaoComprar, false);
  if (HasNotificacao) show(Notificacao, false);
  show(BotaoSelecionar, true);
}

// Leaves `total` untouched when it returns false, as it does for coin cards and when no controller
// was found.
bool SkinBase::goalTotal(int& total) const {
  const ::kage::ShopController* shop = ShopController.get();
  if (!shop) return false;
  if (TipoAdquirir == skinKinds::kRecord)
    total = shop->Recorde;
  else if (TipoAdquirir == skinKinds::kEnemies)
    total = shop->TotalInimigosMortos;
  else if (TipoAdquirir == skinKinds::kVideos)
    total = shop->TotalPropagandas;
  else
    return false;
  return true;
}

void SkinBase::ChamarDescricao() {
  if (::kage::ShopController* shop = ShopController.get()) shop->OpenDescricao();
  write(TituloDescricao, Titulo);
  write(TextDescricao, Descricao);
}

void SkinBase::ChamarSistemaCompra() {
  ::kage::ShopController* shop = ShopController.get();
  if (shop) shop->OpenSistemaCompra();
  write(TituloSistemaCompra, Titulo);
  write(TextComoAdquirir, ComoAdquirir);
  if (!shop) return;
  shop->CustoSkin = Valor;
  shop->NomeSkin = NomeSave;
}

void SkinBase::ChamarSistemaAdquirir() {
  int total = 0;
  const bool goal = goalTotal(total);
  if (goal) {
    // Reaching Valor exactly is green, matching the >= test in onFirstFrame.
    if (total < Valor)
      RedText();
    else
      GreenText();
  }
  ::kage::ShopController* shop = ShopController.get();
  if (shop) shop->OpenSistemaAdquirir();
  write(TituloSistemaCompra, Titulo);
  write(TextComoAdquirir, ComoAdquirir);
  // With Objetivo "Record: ", a total of 320 and a Valor of 500 this reads "Record: 320/500".
  if (goal) write(TextObjetivo, Objetivo + std::to_string(total) + "/" + std::to_string(Valor));
  if (!shop) return;
  shop->CustoSkin = Valor;
  shop->NomeSkin = NomeSave;
  shop->TipoAdquirir = TipoAdquirir;
}

// Ownership isn't checked here; the select button is shown by VerificarStatusSkin only once
// StatusSkin is true.
void SkinBase::SelecionarSkin() {
  if (::kage::ShopController* shop = ShopController.get()) shop->ReturnMainMenu();
  SaveStore::saveInt(kSkinKey, IDSkin);
}

void SkinBase::GreenText() {
  if (Label* l = TextObjetivo.get()) l->setColor(kGoalReached);
}

void SkinBase::RedText() {
  if (Label* l = TextObjetivo.get()) l->setColor(kGoalAhead);
}

KAGE_REGISTER(SkinBase)

}  // namespace kage
