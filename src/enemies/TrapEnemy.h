// TrapEnemy: an enemy that creeps left, toward the oncoming runner, at 0.4
// units per second. Every frame it sets the horizontal velocity of its body
// and leaves the vertical one to the physics engine, so it falls, lands and
// crawls on whatever it stands on. Lives, kills, drops and contacts are
// Enemy's.
//
//   { "type": "TrapEnemy", "vidas": 1, "QuantidadeDrop": 2,
//     "particleDeath": "EnemyDeathEffect", "boxShuriken": "ShurikenBox" }
//
// beside its Body and one solid collider, which the player's and the
// shurikens' trigger areas touch (a second collider on the body would take a
// second life per shuriken). The crawl speed is fixed, not scene data.
#pragma once

#include "enemies/Enemy.h"
#include "core/Ref.h"

namespace kage {

class Body;

class TrapEnemy : public Enemy {
  KAGE_COMPONENT(TrapEnemy)

 public:
  // World units per second; negative is to the left.
  static constexpr float kCrawlSpeed = -0.4f;

  static void describe(Fields<TrapEnemy>& f);

  // Enemy's set-up first, then the body.
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void Movement();

  Ref<Body> Rb2d;
  float Speed = kCrawlSpeed;
};

}  // namespace kage
