/*
 * Registers each kind as its own component type and instantiates the template for all three.
 */
#include "pickups/PowerUpPickups.h"

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "run/PlayerPowerup.h"

namespace kage {

template <const PowerUpKind& Kind>
const ComponentType& PowerUpPickup<Kind>::staticType() {
  // Registration runs once, on the first call; later calls return the same reference.
  static const ComponentType& type = Registry::add<PowerUpPickup>(Kind.name);
  return type;
}

template <const PowerUpKind& Kind>
void PowerUpPickup<Kind>::describe(Fields<PowerUpPickup>& f) {
  describePowerUp(f);
}

// staticType and describe are defined only here, so a new kind needs its own line to link.
template class PowerUpPickup<kDoubleJumpKind>;
template class PowerUpPickup<kCoinMagnetKind>;
template class PowerUpPickup<kShieldKind>;

namespace {
// In the registry from the start, like every component type.
[[maybe_unused]] const bool kRegistered =
    (DoubleJumpPowerup::staticType(), CoinMagnetPowerup::staticType(), ShieldPowerup::staticType(), true);
}  // namespace

}  // namespace kage
