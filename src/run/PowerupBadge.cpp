/*
 * Each frame works out which running power-up to show and how many seconds its bar has left, then
 * sets the icon; opacity() turns that stored time into a blink without changing any state.
 */
#include "run/PowerupBadge.h"

#include <cmath>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "run/PlayerPowerup.h"
#include "run/UIPowerup.h"
#include "ui/Image.h"

namespace kage {

namespace {
// How much of the bar shows on the dim beat of a blink.
constexpr float kDimBeat = 0.25f;
}  // namespace

void PowerupBadge::describe(Fields<PowerupBadge>& f) {
  f.field("icon", &PowerupBadge::icon)
      .field("sprites", &PowerupBadge::sprites)
      .field("blinkLast", &PowerupBadge::blinkLast)
      .field("blinkRate", &PowerupBadge::blinkRate)
      .state("shownID", &PowerupBadge::shownID)
      .state("timeLeft", &PowerupBadge::timeLeft);
}

void PowerupBadge::onFrame() {
  const PlayerPowerup* p = runtime().findComponent<PlayerPowerup>();
  shownID = -1;
  timeLeft = 0;
  if (!p) return;
  if (p->canDoubleJump)
    shownID = PlayerPowerup::kDoubleJump;
  else if (p->CoinMagnet)
    shownID = PlayerPowerup::kCoinMagnet;
  else if (p->isInvencible)
    shownID = PlayerPowerup::kShield;
  // Fill over drain per second gives seconds: 0.5 left at 0.05 is 10. The rate is 0 once a timer
  // has ended, so the check also prevents a division by zero.
  if (const UIPowerup* bar = runtime().findComponent<UIPowerup>())
    if (const Image* fill = bar->fillImageEsquerda.get(); fill && p->TempoPowerup > 0)
      timeLeft = fill->fillAmount() / p->TempoPowerup;
  if (Image* i = icon.get(); i && shownID >= 0 && static_cast<std::size_t>(shownID) < sprites.size())
    i->sprite = sprites[static_cast<std::size_t>(shownID)];
}

float PowerupBadge::opacity() const {
  if (shownID < 0 || timeLeft <= 0 || timeLeft > blinkLast || blinkRate <= 0) return 1;
  // Two beats make one blink: at rate 4, 2.9 s gives beat 23, full, and 2.8 s gives beat 22, dim.
  const auto beat = static_cast<long>(std::floor(timeLeft * blinkRate * 2));
  return beat % 2 == 0 ? kDimBeat : 1;
}

KAGE_REGISTER(PowerupBadge)

}  // namespace kage
