/*
 * Sets up the inherited pickup for one power-up and routes contacts to Take.
 */
#include "pickups/ShieldPowerup.h"

#include "core/Fields.h"
#include "run/PlayerPowerup.h"

namespace kage {

void ShieldPowerup::describe(Fields<ShieldPowerup>& f) { describePowerUp(f); }

void ShieldPowerup::onFirstFrame() {
  PowerUp::onFirstFrame();
  ID = ::kage::PlayerPowerup::kShield;
  TempoPowerup = kDuration;
}

// The member pointer lets Take set this flag without knowing the pickup's type.
void ShieldPowerup::onTrigger(const Contact& contact) { Take(contact, &::kage::PlayerPowerup::isInvencible); }

KAGE_REGISTER(ShieldPowerup)

}  // namespace kage
