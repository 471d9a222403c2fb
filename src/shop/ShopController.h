// ShopController: the one controller of a shop screen. It loads the totals
// that prices and goals are compared with when it is created (before any
// skin card's first frame), opens and closes the shop's dialogs with their
// sounds, confirms a purchase with coins (ConfirmarCompra) or the claim of a
// goal skin (ConfirmarAdquirir), saves the result, holds the notification
// count that the cards raise, and goes back to the main menu.
//
// Its object is named "ShopController": the cards (SkinBase) and the main
// menu find it by that name. The main menu holds one too, with its cards,
// so that it can show the count; that one may leave MoedasAdquiridas unset.
//
//   { "name": "ShopController", "components": [ { "type": "ShopController",
//       "NameMenu": "menu",
//       "MoedasAdquiridas": "Canvas/Balance/Coins",   optional Label
//       "SistemaCompra": "Canvas/Purchase",           the dialogs
//       "SistemaDescricao": "Canvas/Description",
//       "SistemaAdquirir": "Canvas/Acquire",
//       "ValidacaoCusto": "Canvas/Purchase/TooFew",   their refusal notices
//       "ValidacaoAdquirir": "Canvas/Acquire/NotYet" } ] }
//
// Buttons bind the dialog operations below, "ConfirmarCompra",
// "ConfirmarAdquirir" and "ReturnMainMenu".
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class AudioManager;
class Label;

class ShopController : public Component {
  KAGE_COMPONENT(ShopController)
 public:
  static constexpr const char* kObjectName = "ShopController";

  static void describe(Fields<ShopController>& f);

  int Moedas = 0;
  int Recorde = 0;
  int TotalInimigosMortos = 0;
  int TotalPropagandas = 0;
  // Raised by the cards on their first frames.
  int QuantidadeNotificacoes = 0;
  std::string NameMenu;
  Ref<Label> MoedasAdquiridas;
  ObjectRef SistemaCompra;
  ObjectRef SistemaDescricao;
  ObjectRef SistemaAdquirir;
  ObjectRef ValidacaoCusto;
  ObjectRef ValidacaoAdquirir;
  // The pending skin, handed over by the card that opened a dialog.
  int CustoSkin = 0;
  std::string NomeSkin;
  std::string TipoAdquirir;

  void onCreate() override;
  void onFirstFrame() override;

  void OpenDescricao();
  void CloseDescricao();
  void OpenSistemaCompra();
  void CloseSistemaCompra();
  void OpenValidacaoCusto();
  void CloseValidacaoCusto();
  void OpenSistemaAdquirir();
  void CloseSistemaAdquirir();
  void OpenValidacaoAdquirir();
  void CloseValidacaoAdquirir();
  void ReturnMainMenu();

  void ConfirmarCompra();
  void ConfirmarAdquirir();

 private:
  void play(const char* sound);
  void showBalance();
  // One goal kind of ConfirmarAdquirir: the claim against `total`.
  void claim(int total);

  Ref<AudioManager> audioManager;
};

}  // namespace kage
