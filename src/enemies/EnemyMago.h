// EnemyMago: the mage. Once the player is within 10 units it casts a power
// (a copy of EnemyPower) 0.7 units to its right, at one of three heights
// picked at random, and again every 5 seconds while the player stays that
// close. It does not look where the player is: a mage already passed keeps
// casting at the runner's back while it is in range. The power moves on its
// own (PowerMageEnemy).
//
// Lives, kill, drop and contacts are Enemy's.
//
// Scene data (the mage's object is tagged "Enemy" and has a trigger area):
//
//   { "type": "EnemyMago", "EnemyPower": "MagePower",
//     "vidas": 1, "QuantidadeDrop": 2, "particleDeath": "EnemyDeathEffect",
//     "boxShuriken": "ShurikenBox" }
#pragma once

#include <array>

#include "enemies/Enemy.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/Template.h"

namespace kage {

class Player;

class EnemyMago : public Enemy {
  KAGE_COMPONENT(EnemyMago)
 public:
  static constexpr float kDistanceToShot = 10;
  static constexpr double kReloadSeconds = 5;
  static constexpr float kPowerOffsetX = 0.7f;
  // The heights the power may appear at, relative to the mage.
  static constexpr std::array<float, 3> kPowerHeights{0.2f, 0.7f, -0.3f};

  static void describe(Fields<EnemyMago>& f);

  // Scene data: the power cast.
  TemplateRef EnemyPower;

  // Enemy's set-up, then finds the player (the scene object "Player").
  void onFirstFrame() override;
  void onFrame() override;

  // Whether the mage is waiting out the 5 seconds after a cast.
  bool reloading() const { return resetPower; }

 private:
  void AttackPower();
  Routine WaitThrowPower();

  Ref<Player> player;
  bool resetPower = false;
  float DistanceToShot = kDistanceToShot;
  std::array<float, 3> PosPower = kPowerHeights;
};

}  // namespace kage
