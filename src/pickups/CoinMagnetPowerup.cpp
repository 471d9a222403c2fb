/*
 * Binds the shared pickup logic to one timer, duration and flag.
 */
#include "pickups/CoinMagnetPowerup.h"

#include "core/Fields.h"
#include "run/PlayerPowerup.h"

namespace kage {

void CoinMagnetPowerup::describe(Fields<CoinMagnetPowerup>& f) { describePowerUp(f); }

void CoinMagnetPowerup::onFirstFrame() {
  PowerUp::onFirstFrame();
  // Both members are 0 until this runs; Take passes them to StartTimeCounter.
  ID = ::kage::PlayerPowerup::kCoinMagnet;
  TempoPowerup = kDuration;
}

void CoinMagnetPowerup::onTrigger(const Contact& contact) { Take(contact, &::kage::PlayerPowerup::CoinMagnet); }

KAGE_REGISTER(CoinMagnetPowerup)

}  // namespace kage
