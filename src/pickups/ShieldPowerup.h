// ShieldPowerup: the pickup that gives the shield for 15 seconds
// (identifier 2, flag isInvencible). Everything else is PowerUp's.
//
//   { "type": "ShieldPowerup", "Particle": "PickEffect" }
#pragma once

#include "pickups/PowerUp.h"

namespace kage {

class ShieldPowerup : public PowerUp {
  KAGE_COMPONENT(ShieldPowerup)

 public:
  static constexpr float kDuration = 15;

  static void describe(Fields<ShieldPowerup>& f);

  void onTrigger(const Contact& contact) override;

 protected:
  void onFirstFrame() override;
};

}  // namespace kage
