// TrapEnemyTutorial: the trap of the shuriken lesson. It crawls left at 0.4
// units per second like a TrapEnemy and, as the ninja closes in, slows the
// whole game and then stops it until a shuriken is in the air:
//
//   distance to the ninja   time scale
//   10 or more              left as it is
//   below 10                0.4, or 1 while any "Shuriken" exists
//   below 5                 0,   or 1 while any "Shuriken" exists
//
// It sets the scale every frame while the ninja exists; when the trap (or
// the ninja) is gone, the last value it set stays in force. Lives, kills,
// drops and contacts are Enemy's, so its death counts as a kill.
//
//   { "type": "TrapEnemyTutorial", "vidas": 1, "QuantidadeDrop": 2,
//     "particleDeath": "EnemyPoof", "boxShuriken": "LevelShurikenBox" }
//
// beside its Body and one solid collider, on an object tagged "Enemy".
#pragma once

#include "enemies/Enemy.h"
#include "core/Ref.h"

namespace kage {

class Body;
class Player;

class TrapEnemyTutorial : public Enemy {
  KAGE_COMPONENT(TrapEnemyTutorial)

 public:
  // World units per second; negative is to the left.
  static constexpr float kCrawlSpeed = -0.4f;
  static constexpr float kSlowDistance = 10;
  static constexpr float kSlowScale = 0.4f;
  static constexpr float kStopDistance = 5;
  static constexpr float kStopScale = 0;
  static constexpr float kFullScale = 1;

  static void describe(Fields<TrapEnemyTutorial>& f);

  Ref<Body> Rb2d;
  float Speed = kCrawlSpeed;
  // The ninja, found on the first frame by the object name "Player".
  Ref<Player> player;

  // Enemy's set-up first, then the body and the ninja.
  void onFirstFrame() override;
  void onFrame() override;

  void Movement();

 private:
  // The time scale for the ninja's distance, in the order the rule reads.
  void SetTimeScale();
};

}  // namespace kage
