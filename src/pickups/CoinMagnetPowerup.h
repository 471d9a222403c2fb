// CoinMagnetPowerup: the pickup that gives the coin magnet for 20 seconds
// (identifier 1, flag CoinMagnet). Everything else is PowerUp's.
//
//   { "type": "CoinMagnetPowerup", "Particle": "PickEffect" }
#pragma once

#include "pickups/PowerUp.h"

namespace kage {

class CoinMagnetPowerup : public PowerUp {
  KAGE_COMPONENT(CoinMagnetPowerup)

 public:
  static constexpr float kDuration = 20;

  static void describe(Fields<CoinMagnetPowerup>& f);

  void onTrigger(const Contact& contact) override;

 protected:
  void onFirstFrame() override;
};

}  // namespace kage
