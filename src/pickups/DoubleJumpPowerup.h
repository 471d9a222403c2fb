// DoubleJumpPowerup: the pickup that gives the double jump for 25 seconds
// (identifier 0, flag canDoubleJump). Everything else is PowerUp's.
//
//   { "type": "DoubleJumpPowerup", "Particle": "PickEffect" }
#pragma once

#include "pickups/PowerUp.h"

namespace kage {

class DoubleJumpPowerup : public PowerUp {
  KAGE_COMPONENT(DoubleJumpPowerup)

 public:
  static constexpr float kDuration = 25;

  static void describe(Fields<DoubleJumpPowerup>& f);

  void onTrigger(const Contact& contact) override;

 protected:
  void onFirstFrame() override;
};

}  // namespace kage
