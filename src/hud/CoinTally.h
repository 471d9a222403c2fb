// What the two animated coin tallies share. A tally is an object made from
// a template when a rewarded video pays: one label counts the paid amount
// down to 0 while a second counts the coin figure up by the same amount,
// over the same `duration` of game time; when the amount reaches 0 the
// tally removes itself. It only shows: the coins were saved by whoever paid.
//
//   Decrease(value, duration, handler)
//       value or duration not above 0: handler(0) once, and done.
//       Otherwise, from the next frame on, every frame: value falls by
//       frame time x value/duration (never below 0), handler(value), until
//       `duration` has passed; the last value handed over is 0.
//   Increase(value, valueGrow, duration, handler)
//       A value of exactly 0 counts from 1. With no positive duration it
//       ends at once, calling nothing. Otherwise, from the next frame on,
//       every frame: value rises by frame time x valueGrow/duration,
//       handler(value), until `duration` has passed. The last value is not
//       held at the target: it may pass it by up to one frame's growth.
//   OnValueChanged(v)           SomaCoinText shows v rounded to a whole
//                               number; at 0 or below the tally goes
//   OnValueChangedIncrease(v)   TextMoedas shows v rounded
//
// Every frame, a tally outside the scene named `nameScene` removes itself.
// The templates tag the tally object "CoinTextAnim": while one is shown the
// menu and the run hide their plain coin labels.
//
// Template fields (both twins):
//
//   "QuantidadeCoins": 500,      the amount counted down (the menu's; the
//                                run's twin sets it on its first frame)
//   "duration": 1.5,             seconds of game time
//   "nameScene": "menu",         the only scene the tally may live in
//   "SomaCoinText": "Amount",    Labels, paths from the template's root
//   "TextMoedas": "Figure"
#pragma once

#include <functional>
#include <string>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Label;

class CoinTally : public Component {
 public:
  using Handler = std::function<void(float)>;

  float QuantidadeCoins = 0;
  float duration = 1;
  std::string nameScene;
  Ref<Label> SomaCoinText;
  Ref<Label> TextMoedas;

  void OnValueChanged(float value);
  void OnValueChangedIncrease(float value);
  Routine Decrease(float value, float duration, Handler onValueChange);
  Routine Increase(float value, float valueGrow, float duration, Handler OnValueChangedIncrease);

  void onFrame() override;

 protected:
  // The first-frame steps of both twins, in this order: SomaCoinText shows
  // the amount and its count-down starts; then TextMoedas shows `figure`
  // and the count-up starts from `from` by `grow`.
  void startCountDown();
  void startCountUp(float from, float grow, std::string figure);

  template <class T>
  static void describeTally(Fields<T>& f) {
    f.template field<float>("QuantidadeCoins", &T::QuantidadeCoins)
        .template field<float>("duration", &T::duration)
        .template field<std::string>("nameScene", &T::nameScene)
        .template field<Ref<Label>>("SomaCoinText", &T::SomaCoinText)
        .template field<Ref<Label>>("TextMoedas", &T::TextMoedas);
  }
};

}  // namespace kage
