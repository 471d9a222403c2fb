/*
 * Polls gameManager each frame and rewrites the three figures, so a change such as the doubling of
 * the coins shows on the next frame without any call to this component. The button's look is
 * separate from that: it changes only when one of the two Botao methods runs, and both go through
 * setButton so that the press flag and the colours stay in step.
 */
#include "hud/UIMenuDeath.h"

#include <string>

#include "core/Fields.h"
#include "run/gameManager.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kMetreSuffix = " m";

// 8-bit channels, as the button's look is given.
constexpr float kChannel = 255;
// Color takes channels from 0 to 1, so alpha 150 becomes 150 / 255, about 0.59.
constexpr Color rgba(float r, float g, float b, float a) { return {r / kChannel, g / kChannel, b / kChannel, a / kChannel}; }
constexpr Color kIconOn = rgba(255, 255, 255, 255);
constexpr Color kIconOff = rgba(255, 255, 255, 150);
constexpr Color kCaptionOn = rgba(0, 0, 0, 255);
constexpr Color kCaptionOff = rgba(0, 0, 0, 150);

void write(const Ref<Label>& label, std::string text) {
  if (Label* l = label.get()) l->setText(std::move(text));
}

}  // namespace

void UIMenuDeath::describe(Fields<UIMenuDeath>& f) {
  f.state("recorde", &UIMenuDeath::recorde)
      .field("TextRecorde", &UIMenuDeath::TextRecorde)
      .field("TextDistanciaPercorrida", &UIMenuDeath::TextDistanciaPercorrida)
      .state("Moedas", &UIMenuDeath::Moedas)
      .field("TextMoedas", &UIMenuDeath::TextMoedas)
      .field("botaoPropaganda", &UIMenuDeath::botaoPropaganda)
      .field("MoedaImage", &UIMenuDeath::MoedaImage)
      .field("ImagemVideo", &UIMenuDeath::ImagemVideo)
      .field("textPropaganda", &UIMenuDeath::textPropaganda);
}

void UIMenuDeath::onFirstFrame() { BotaoProdagandaOn(); }

void UIMenuDeath::onFrame() {
  gameManager* gm = gameManager::Instance();
  // With no run state the labels keep their last text.
  if (!gm) return;
  write(TextDistanciaPercorrida, std::to_string(gm->DistanciaPercorrida) + kMetreSuffix);
  // The record and the coins are kept in members because describe registers them as state; the
  // distance goes straight to its label.
  recorde = gm->DistanciaRecorde;
  Moedas = gm->QuantidadeAtualMoedas;
  write(TextRecorde, std::to_string(recorde) + kMetreSuffix);
  write(TextMoedas, std::to_string(Moedas));
}

void UIMenuDeath::BotaoProdagandaOn() { setButton(true); }

void UIMenuDeath::BotaoPropagandaOff() { setButton(false); }

// The flag first, then the coin icon, the video icon and the caption.
void UIMenuDeath::setButton(bool on) {
  // Each part is tested on its own, so a missing icon or caption does not stop the rest from
  // changing.
  if (Button* b = botaoPropaganda.get()) b->setInteractable(on);
  if (Image* i = MoedaImage.get()) i->setColor(on ? kIconOn : kIconOff);
  if (Image* i = ImagemVideo.get()) i->setColor(on ? kIconOn : kIconOff);
  if (Label* l = textPropaganda.get()) l->setColor(on ? kCaptionOn : kCaptionOff);
}

KAGE_REGISTER(UIMenuDeath)

}  // namespace kage
