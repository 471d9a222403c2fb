/*
 * Turns a kick into three effects that run out separately: a camera offset, a full-screen flash
 * and a slowed time scale. A kick sets strengths and countdowns; each frame runs the countdowns
 * down in real time and hands the offset to the camera, and the UI pass paints the flash from what
 * is left. Impact finds the scene's ScreenShake and forwards its own values as a kick.
 */
#include "game/ScreenShake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/SavedKeys.h"
#include "render/Camera.h"
#include "services/SaveStore.h"

namespace kage {

void ScreenShake::describe(Fields<ScreenShake>& f) {
  f.field("amplitude", &ScreenShake::amplitude)
      .field("frequency", &ScreenShake::frequency)
      .field("flashColor", &ScreenShake::flashColor)
      .state("enabled", &ScreenShake::enabled)
      .state("strength", &ScreenShake::strength)
      .state("shakeLeft", &ScreenShake::shakeLeft)
      .state("flashLeft", &ScreenShake::flashLeft)
      .state("stopLeft", &ScreenShake::stopLeft);
}

void ScreenShake::onFirstFrame() {
  // A missing key is the default (on), not news.
  enabled = !SaveStore::exists(kScreenShakeKey) || SaveStore::loadBool(kScreenShakeKey, true);
}

void ScreenShake::kick(float s, float seconds, float flash, float flashSeconds, float stopSeconds) {
  // The running shake counts at its faded strength: 1 over 0.4 s with 0.2 s left counts as 0.5, so
  // a kick of 0.6 replaces it and one of 0.4 does not.
  const float now = shakeTime > 0 ? strength * shakeLeft / shakeTime : 0;
  if (s > 0 && seconds > 0 && s >= now) {
    strength = s;
    shakeLeft = shakeTime = seconds;
  }
  // The flash is judged apart from the shake, so one kick may replace either alone. The inner test
  // avoids dividing by zero before the first flash.
  if (flash > 0 && flashSeconds > 0 && flash >= flashAlpha * (flashTime > 0 ? flashLeft / flashTime : 0)) {
    flashAlpha = flash;
    flashLeft = flashTime = flashSeconds;
  }
  Time& t = runtime().time();
  // Only a game at normal speed is slowed, so a kick cannot override a pause or lengthen a
  // hit-stop already running.
  if (stopSeconds > 0 && t.scale() == 1) {
    t.setScale(kHitStopScale);
    stopLeft = stopSeconds;
  }
}

Vec2 ScreenShake::offset() const {
  if (!enabled || shakeLeft <= 0 || shakeTime <= 0) return {};
  // Two waves at unrelated rates: a jitter with no pattern to it, and no
  // draw from the game's random numbers (the run would not replay).
  const float fade = shakeLeft / shakeTime;
  const float a = 2 * std::numbers::pi_v<float> * frequency * clock;
  // Squaring the fade makes the shake die away quickly: at amplitude 0.25, strength 1 and half the
  // time left, the reach is 0.25 x 0.25 = 0.0625 units.
  const float reach = amplitude * strength * fade * fade;
  return {reach * std::sin(a), reach * 0.8f * std::sin(a * 1.37f + 1.1f)};
}

void ScreenShake::onFrame() {
  // Real time: the shake and the hit-stop must end even while the game is
  // slowed by the hit-stop itself.
  const float dt = runtime().time().unscaledDelta();
  clock += dt;
  shakeLeft = std::max(0.0f, shakeLeft - dt);
  flashLeft = std::max(0.0f, flashLeft - dt);
  if (stopLeft > 0) {
    stopLeft -= dt;
    if (stopLeft <= 0) {
      stopLeft = 0;
      Time& t = runtime().time();
      if (t.scale() == kHitStopScale) t.setScale(1);
    }
  }
  // Set every frame, also when the offset is zero, so the drawing returns to its place once the
  // shake ends.
  if (Camera* c = object().get<Camera>()) c->drawOffset = offset();
}

void ScreenShake::drawUi(Renderer& r) {
  if (flashLeft <= 0 || flashTime <= 0) return;
  Color c = flashColor;
  c.a = flashAlpha * flashLeft / flashTime;
  r.fillRect({0, 0, Canvas::kWidth, Canvas::kHeight}, c);
}

void Impact::describe(Fields<Impact>& f) {
  f.field("shake", &Impact::shake)
      .field("shakeTime", &Impact::shakeTime)
      .field("flash", &Impact::flash)
      .field("flashTime", &Impact::flashTime)
      .field("hitStop", &Impact::hitStop)
      .field("atCreation", &Impact::atCreation);
}

void Impact::onCreate() {
  if (atCreation) fire();
}

void Impact::fire() {
  if (ScreenShake* s = runtime().findComponent<ScreenShake>()) s->kick(shake, shakeTime, flash, flashTime, hitStop);
}

KAGE_REGISTER(ScreenShake)
KAGE_REGISTER(Impact)

}  // namespace kage
