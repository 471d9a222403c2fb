// UIMenuDeath: what the death screen shows. Every frame while the screen is
// shown it copies the run's figures from gameManager: the distance ("37 m"),
// the record ("120 m") and the run's coins ("7"). It also owns the look of
// the doubling button, which offers to double the run's coins for watching
// a rewarded video (AdsManager):
//
//   on    the button takes presses; coin and video icons opaque white,
//         caption opaque black
//   off   the button takes no presses; icons white and caption black at
//         alpha 150 of 255
//
// The button goes on at the component's first frame (the screen's first
// showing in a run) and off after a finished video; nothing turns it back
// on, so a run is doubled at most once.
//
// On the object named "MyMenuDeath", where AdsManager finds it. Scene data:
//
//   { "type": "UIMenuDeath",
//     "TextRecorde": "Canvas/MyMenuDeath/Record/Value",             Labels
//     "TextDistanciaPercorrida": "Canvas/MyMenuDeath/Distance/Value",
//     "TextMoedas": "Canvas/MyMenuDeath/Coins/Value",
//     "botaoPropaganda": "Canvas/MyMenuDeath/Double",                a Button
//     "MoedaImage": "Canvas/MyMenuDeath/Double/Coin",                Images
//     "ImagemVideo": "Canvas/MyMenuDeath/Double/Video",
//     "textPropaganda": "Canvas/MyMenuDeath/Double/Caption" }        a Label
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Button;
class Image;
class Label;

class UIMenuDeath : public Component {
  KAGE_COMPONENT(UIMenuDeath)
 public:
  static void describe(Fields<UIMenuDeath>& f);

  Ref<Label> TextRecorde;
  Ref<Label> TextDistanciaPercorrida;
  Ref<Label> TextMoedas;
  Ref<Button> botaoPropaganda;
  Ref<Image> MoedaImage;
  Ref<Image> ImagemVideo;
  Ref<Label> textPropaganda;

  // The doubling button's two states.
  void BotaoProdagandaOn();
  void BotaoPropagandaOff();

  void onFirstFrame() override;
  void onFrame() override;

 private:
  void setButton(bool on);

  int recorde = 0;
  int Moedas = 0;
};

}  // namespace kage
