// The three power-up pickups: DoubleJumpPowerup, CoinMagnetPowerup and
// ShieldPowerup. They differ only in what they give, one row each of the
// table below; taking one is PowerUp's. Each is a component type of its own,
// under the name scene data gives it:
//
//   { "type": "ShieldPowerup", "Particle": "PickEffect" }
#pragma once

#include "pickups/PowerUp.h"
#include "run/PlayerPowerup.h"

namespace kage {

// What a pickup gives: its power-up (the ID of PlayerPowerup's timers and
// bar colours) for `duration` seconds, with `flag` of the ninja's
// PlayerPowerup switched on meanwhile.
struct PowerUpKind {
  const char* name;
  int id;
  float duration;
  bool PlayerPowerup::*flag;
};

inline constexpr PowerUpKind kDoubleJumpKind{"DoubleJumpPowerup", PlayerPowerup::kDoubleJump, 25,
                                             &PlayerPowerup::canDoubleJump};
inline constexpr PowerUpKind kCoinMagnetKind{"CoinMagnetPowerup", PlayerPowerup::kCoinMagnet, 20,
                                             &PlayerPowerup::CoinMagnet};
inline constexpr PowerUpKind kShieldKind{"ShieldPowerup", PlayerPowerup::kShield, 15, &PlayerPowerup::isInvencible};

template <const PowerUpKind& Kind>
class PowerUpPickup : public PowerUp {
 public:
  static constexpr float kDuration = Kind.duration;

  // Registered under Kind.name (PowerUpPickups.cpp).
  static const ComponentType& staticType();
  const ComponentType& type() const override { return staticType(); }
  static void describe(Fields<PowerUpPickup>& f);

  void onTrigger(const Contact& contact) override { Take(contact, Kind.flag); }

 protected:
  void onFirstFrame() override {
    PowerUp::onFirstFrame();
    ID = Kind.id;
    TempoPowerup = Kind.duration;
  }
};

using DoubleJumpPowerup = PowerUpPickup<kDoubleJumpKind>;
using CoinMagnetPowerup = PowerUpPickup<kCoinMagnetKind>;
using ShieldPowerup = PowerUpPickup<kShieldKind>;

}  // namespace kage
