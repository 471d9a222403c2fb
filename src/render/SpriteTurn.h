// SpriteTurn: a sprite that turns about its upright axis, like a coin
// spinning in the air: its drawn width swings with the cosine of the turn.
//
// Beside the SpriteRenderer it turns:
//
//   { "type": "SpriteTurn",
//     "turnsPerSecond": 0.8,
//     "wave": 0.15 }          turns of phase per world unit of x, so a row
//                             of coins turns as a wave, not in step
//
// Game time: a pause stops it. It changes the sprite's drawn width only;
// the collider and the object stay as they are.
#pragma once

#include "core/Component.h"

namespace kage {

class SpriteTurn : public Component {
  KAGE_COMPONENT(SpriteTurn)
 public:
  static void describe(Fields<SpriteTurn>& f);

  float turnsPerSecond = 0.8f;
  float wave = 0.15f;
  // State: the sprite's width as the scene gave it.
  float width = 0;

  void onCreate() override;
  void onFrame() override;
};

}  // namespace kage
