// SkinBase: one card of the shop, for one skin of the ninja. It knows the
// skin's texts, its price or goal, the key of its owned flag and how it is
// obtained (TipoAdquirir: "moeda" bought with coins; "recorde", "inimigo",
// "propaganda" claimed at a record, a number of kills, a number of videos).
// Once the skin is owned it trades its buy button for its select button; a
// goal card with a badge shows it when the goal is reached; every card that
// can be bought or claimed now adds one to the shop's notification count
// (which the main menu shows); opening a dialog fills the shop's shared
// dialog with the card's texts and hands the pending skin to the shop.
//
//   { "type": "SkinBase",
//     "Titulo": "Crimson", "Descricao": "...", "ComoAdquirir": "...",
//     "Objetivo": "Record: ",              goal cards: the goal line's lead
//     "IDSkin": 1,                          index in the player's skin list
//     "HasNotificacao": false, "Valor": 500,
//     "NomeSave": "SkinCrimson",            the owned flag's saved key
//     "TipoAdquirir": "moeda",
//     "TituloCard": "Card/Title",           Labels
//     "TituloDescricao": "Canvas/Description/Title",
//     "TextDescricao": "Canvas/Description/Text",
//     "TituloSistemaCompra": "Canvas/Purchase/Title",
//     "TextComoAdquirir": "Canvas/Purchase/How",
//     "TextObjetivo": "Canvas/Acquire/Goal",
//     "BotaoComprar": "Card/Buy", "BotaoSelecionar": "Card/Select",
//     "Notificacao": "Card/Badge" }
//
// The scene starts a card with its buy button shown and its select button
// and badge hidden, and binds the info button to "ChamarDescricao", the
// buy button to "ChamarSistemaCompra" (coin cards) or
// "ChamarSistemaAdquirir" (goal cards), and the select button to
// "SelecionarSkin".
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace kage {

class Label;
class ShopController;

class SkinBase : public Component {
  KAGE_COMPONENT(SkinBase)
 public:
  // The goal line's colours.
  static constexpr Color kGoalReached{0.3159488f, 0.9433962f, 0.3577785f, 1};
  static constexpr Color kGoalAhead{0.8862746f, 0.3411765f, 0.2980392f, 1};

  static void describe(Fields<SkinBase>& f);

  // Found on the first frame; the member shares its type's name, so the
  // type is always written qualified in this class.
  Ref<::kage::ShopController> ShopController;
  std::string Titulo;
  std::string Descricao;
  std::string ComoAdquirir;
  std::string Objetivo;
  int IDSkin = 0;
  bool HasNotificacao = false;
  int Valor = 0;
  std::string NomeSave;
  std::string TipoAdquirir;
  Ref<Label> TituloCard;
  Ref<Label> TituloDescricao;
  Ref<Label> TextDescricao;
  Ref<Label> TituloSistemaCompra;
  Ref<Label> TextComoAdquirir;
  Ref<Label> TextObjetivo;
  ObjectRef BotaoComprar;
  ObjectRef BotaoSelecionar;
  ObjectRef Notificacao;

  bool owned() const { return StatusSkin; }

  void onFirstFrame() override;
  void onFixedStep() override;

  void ChamarDescricao();
  void ChamarSistemaCompra();
  void ChamarSistemaAdquirir();
  void SelecionarSkin();
  void VerificarStatusSkin();
  void GreenText();
  void RedText();

 private:
  // The shop's total that a goal card of this kind compares with; false for
  // a kind that has none.
  bool goalTotal(int& total) const;

  bool StatusSkin = false;
};

}  // namespace kage
