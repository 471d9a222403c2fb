/*
 * Draws the timer bar from two fill images changed together: ativarBarra only shows it,
 * DecreaseFillImage shortens it frame by frame, and desativarBarra hides it and restores the full
 * fill that the next start relies on.
 */
#include "run/UIPowerup.h"

#include <iterator>

#include "core/Fields.h"
#include "ui/Image.h"
#include "core/Runtime.h"

namespace kage {
namespace {

constexpr float kFullBar = 1;

constexpr float kChannelMax = 255;
constexpr Color rgb(int r, int g, int b) {
  return {static_cast<float>(r) / kChannelMax, static_cast<float>(g) / kChannelMax,
          static_cast<float>(b) / kChannelMax, 1};
}
// By power-up ID.
constexpr Color kBarColours[] = {
    rgb(205, 86, 77),  // 0 double jump
    rgb(201, 201, 49),  // 1 coin magnet
    rgb(8, 93, 135),   // 2 shield
};

}  // namespace

void UIPowerup::describe(Fields<UIPowerup>& f) {
  f.field("objectBarra", &UIPowerup::objectBarra)
      .field("fillImageEsquerda", &UIPowerup::fillImageEsquerda)
      .field("fillImageDireita", &UIPowerup::fillImageDireita);
}

// An unknown ID leaves `out` as it was, so callers must test the result before using the colour.
bool UIPowerup::colourOf(int ID, Color& out) {
  if (ID < 0 || ID >= static_cast<int>(std::size(kBarColours))) return false;
  out = kBarColours[ID];
  return true;
}

void UIPowerup::ativarBarra() {
  if (Object* bar = objectBarra.get()) bar->setActive(true);
}

void UIPowerup::desativarBarra() {
  if (Object* bar = objectBarra.get()) bar->setActive(false);
  if (Image* left = fillImageEsquerda.get()) left->setFillAmount(kFullBar);
  if (Image* right = fillImageDireita.get()) right->setFillAmount(kFullBar);
}

void UIPowerup::DecreaseFillImage(float TimeDecrease, int ID) {
  // TimeDecrease is a share per second: at 0.05, a 0.02 s frame takes 0.001 off each half.
  const float drained = runtime().time().delta() * TimeDecrease;
  Image* left = fillImageEsquerda.get();
  Image* right = fillImageDireita.get();
  if (left) left->setFillAmount(left->fillAmount() - drained);
  if (right) right->setFillAmount(right->fillAmount() - drained);
  Color colour;
  // The drain is already applied here, so an unknown ID still shortens the bar but keeps its last
  // colour.
  if (!colourOf(ID, colour)) return;
  if (right) right->setColor(colour);
  if (left) left->setColor(colour);
}

KAGE_REGISTER(UIPowerup)

}  // namespace kage
