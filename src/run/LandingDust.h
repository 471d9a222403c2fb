// LandingDust: a puff of dust where the ninja lands, after a real jump or
// fall (not on every seam of the ground).
//
// On the player, beside Player:
//
//   { "type": "LandingDust",
//     "dust": "LandingPuff",     the effect's template, made at the feet
//     "feet": [0, -0.7],         from the player's position
//     "minAir": 0.2 }            seconds in the air before a landing counts
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "core/Template.h"

namespace kage {

class LandingDust : public Component {
  KAGE_COMPONENT(LandingDust)
 public:
  static void describe(Fields<LandingDust>& f);

  TemplateRef dust;
  Vec2 feet{0, -0.7f};
  float minAir = 0.2f;
  // State: seconds since the player last stood on the ground.
  float inAir = 0;

  void onFrame() override;
};

}  // namespace kage
