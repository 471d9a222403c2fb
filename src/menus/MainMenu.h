// MainMenu: the main-menu scene's driver, on the object named "Canvas
// Geral" (the menu's coin tally finds it there). On its first frame it loads
// the record and the coin balance and shows them ("125 m", "1500"); every
// fixed step it shows the plain balance label only while no coin tally
// (tag "CoinTextAnim") is shown; its closeInternetPopup hides the
// no-internet pop-up that the menu's rewarded video opens.
//
// Scene data:
//
//   { "type": "MainMenu",
//     "TextRecorde": "Canvas Geral/Record/Value",        Labels
//     "TextMoedas": "Canvas Geral/Coins/Value",
//     "GOTextMoedas": "Canvas Geral/Coins",              hidden while a tally runs
//     "canvasInternet": "Canvas Geral/NoInternet" }
//
// Buttons bind "closeInternetPopup".
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Label;

class MainMenu : public Component {
  KAGE_COMPONENT(MainMenu)
 public:
  static void describe(Fields<MainMenu>& f);

  Ref<Label> TextRecorde;
  Ref<Label> TextMoedas;
  ObjectRef GOTextMoedas;
  ObjectRef canvasInternet;

  // The record and the balance as loaded on the first frame.
  int recorde = 0;
  int Moedas = 0;

  void closeInternetPopup();

  void onFirstFrame() override;
  void onFixedStep() override;
};

}  // namespace kage
