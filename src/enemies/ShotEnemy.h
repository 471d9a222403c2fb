// ShotEnemy: the shuriken thrower. Once the player is within 10 units it
// plays its throw ("Shoot" true for 0.3 seconds) and throws a copy of
// EnemyShuriken from 0.5 units to its left and 0.2 up, and again every 5
// seconds while the player stays that close, wherever the player is
// (ahead or already past). What makes the shuriken fly is on its template
// (EnemyShurikenMove).
//
// Lives, kill, drop and contacts are Enemy's.
//
// Scene data (the thrower's object is tagged "Enemy", has a trigger area and
// an Animator that shows the throw while "Shoot" is true):
//
//   { "type": "ShotEnemy", "EnemyShuriken": "EnemyShuriken",
//     "vidas": 1, "QuantidadeDrop": 2, "particleDeath": "EnemyDeathEffect",
//     "boxShuriken": "ShurikenBox" }
#pragma once

#include "enemies/Enemy.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/Template.h"

namespace kage {

class Animator;
class Player;

class ShotEnemy : public Enemy {
  KAGE_COMPONENT(ShotEnemy)
 public:
  static constexpr float kDistanceToShot = 10;
  static constexpr double kReloadSeconds = 5;
  static constexpr double kShootAnimationSeconds = 0.3;
  static constexpr float kShurikenOffsetX = -0.5f;
  static constexpr float kShurikenOffsetY = 0.2f;

  static void describe(Fields<ShotEnemy>& f);

  // Scene data: the shuriken thrown.
  TemplateRef EnemyShuriken;

  // Enemy's set-up, then finds its own animator and the player (the scene
  // object "Player").
  void onFirstFrame() override;
  void onFrame() override;

  // Whether the thrower is waiting out the 5 seconds after a throw.
  bool reloading() const { return resetShuriken; }

 private:
  void AttackShuriken();
  Routine WaitThrowShuriken();
  Routine resetAnimationIdle();
  void setShoot(bool shooting);

  Ref<Animator> anim;
  Ref<Player> player;
  bool resetShuriken = false;
  float DistanceToShot = kDistanceToShot;
};

}  // namespace kage
