/*
 * Gives PowerUp's contact rule the values for one kind of pickup.
 */
#include "pickups/DoubleJumpPowerup.h"

#include "core/Fields.h"
#include "run/PlayerPowerup.h"

namespace kage {

void DoubleJumpPowerup::describe(Fields<DoubleJumpPowerup>& f) { describePowerUp(f); }

void DoubleJumpPowerup::onFirstFrame() {
  PowerUp::onFirstFrame();
  ID = ::kage::PlayerPowerup::kDoubleJump;
  TempoPowerup = kDuration;
}

// While the base has found no PlayerPowerup, Take returns early and the pickup stays.
void DoubleJumpPowerup::onTrigger(const Contact& contact) { Take(contact, &::kage::PlayerPowerup::canDoubleJump); }

KAGE_REGISTER(DoubleJumpPowerup)

}  // namespace kage
