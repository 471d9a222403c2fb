/*
 * Animates two labels with routines that pass a new value each frame to a handler, which shows it
 * as a whole number. The count-down also decides the tally's life: the 0 it hands over makes its
 * handler remove the object.
 */
#include "hud/CoinTally.h"

#include <algorithm>
#include <limits>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "hud/NumberText.h"
#include "ui/Label.h"

namespace kage {
namespace {

// Amounts and durations below the smallest positive float count as none.
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();

}  // namespace

void CoinTally::OnValueChanged(float value) {
  if (Label* l = SomaCoinText.get()) l->setText(wholeNumber(value));
  if (value <= 0) runtime().remove(object());
}

void CoinTally::OnValueChangedIncrease(float value) {
  if (Label* l = TextMoedas.get()) l->setText(wholeNumber(value));
}

Routine CoinTally::Decrease(float value, float time, Handler onValueChange) {
  // An amount of 0 still reaches the handler, so a tally with nothing to count removes itself.
  if (value < kSmallest || time < kSmallest) {
    onValueChange(0);
    co_return;
  }
  // For example, 500 over 1.5 s falls by about 333 a second, or 33 in a frame of 0.1 s.
  const float rate = value / time;
  float elapsed = 0;
  co_await nextFrame();
  for (;;) {
    const float dt = runtime().time().delta();
    value = std::max(value - dt * rate, 0.0f);
    onValueChange(value);
    elapsed += dt;
    // Written as a negation so that a NaN time ends the loop too.
    if (!(elapsed < time)) break;
    co_await nextFrame();
  }
}

Routine CoinTally::Increase(float value, float valueGrow, float time, Handler onValueChange) {
  if (value == 0) value = 1;
  if (!(time > 0)) co_return;
  const float rate = valueGrow / time;
  float elapsed = 0;
  co_await nextFrame();
  for (;;) {
    const float dt = runtime().time().delta();
    value = std::max(value + dt * rate, 0.0f);
    onValueChange(value);
    elapsed += dt;
    if (!(elapsed < time)) break;
    co_await nextFrame();
  }
}

void CoinTally::startCountDown() {
  // The routine waits a frame before its first step, so the full amount is shown here first.
  if (Label* l = SomaCoinText.get()) l->setText(generalNumber(QuantidadeCoins));
  startRoutine(Decrease(QuantidadeCoins, duration, [this](float v) { OnValueChanged(v); }));
}

void CoinTally::startCountUp(float from, float grow, std::string figure) {
  if (Label* l = TextMoedas.get()) l->setText(std::move(figure));
  startRoutine(Increase(from, grow, duration, [this](float v) { OnValueChangedIncrease(v); }));
}

void CoinTally::onFrame() {
  if (runtime().sceneName() != nameScene) runtime().remove(object());
}

}  // namespace kage
