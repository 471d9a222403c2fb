// ScreenShake: the jolt of a big moment (a death, an explosion, a shield
// that breaks): the drawing of the world shakes, the screen flashes and the
// game holds still for a few frames (hit-stop).
//
// On the camera object, beside its Camera:
//
//   { "type": "ScreenShake",
//     "amplitude": 0.25,          world units at strength 1
//     "frequency": 30,            shakes per second
//     "flashColor": "#fff6e0" }   the flash's colour (its alpha is the kick's)
//
// The shake moves only the drawing (Camera::drawOffset): no object, body or
// position that the game or a dump reads ever moves with it. It is off when
// the saved "screenShake" is false (the options screen's switch); the
// flash and the hit-stop stay. The hit-stop slows the time scale to
// kHitStopScale for some real seconds, and gives the time scale back only
// if nothing else changed it meanwhile (a pause keeps its 0).
//
// Effects reach it through Impact (below), or ScreenShake::kick().
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

class ScreenShake : public Component, public UiDrawable {
  KAGE_COMPONENT(ScreenShake)
 public:
  static constexpr float kHitStopScale = 0.05f;

  static void describe(Fields<ScreenShake>& f);

  float amplitude = 0.25f;
  float frequency = 30;
  Color flashColor{1, 1, 1, 1};

  // State.
  bool enabled = true;
  float strength = 0;
  float shakeLeft = 0;
  float shakeTime = 0;
  float flashAlpha = 0;
  float flashLeft = 0;
  float flashTime = 0;
  float stopLeft = 0;
  float clock = 0;

  void onFirstFrame() override;
  void onFrame() override;
  void drawUi(Renderer& r) override;

  // A jolt: a shake of `strength` fading over `seconds`, a flash of that
  // alpha fading over `flashSeconds`, a hit-stop of `stopSeconds` (real
  // time). A stronger kick replaces a weaker one still running.
  void kick(float strength, float seconds, float flash, float flashSeconds, float stopSeconds);
  // The offset the drawing has now, in world units.
  Vec2 offset() const;
};

// Impact: put on an effect's template (the ninja's death, a barrel's
// explosion) to kick the scene's ScreenShake when a copy is made; with
// "atCreation": false it waits for fire() from its object's own code (the
// shield that breaks).
//
//   { "type": "Impact", "shake": 1, "shakeTime": 0.4,
//     "flash": 0.5, "flashTime": 0.25, "hitStop": 0.08, "atCreation": true }
class Impact : public Component {
  KAGE_COMPONENT(Impact)
 public:
  static void describe(Fields<Impact>& f);

  float shake = 1;
  float shakeTime = 0.4f;
  float flash = 0;
  float flashTime = 0.25f;
  float hitStop = 0;
  bool atCreation = true;

  void onCreate() override;
  void fire();
};

}  // namespace kage
