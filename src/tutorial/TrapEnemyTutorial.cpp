/*
 * Each frame pushes the trap along, then sets the game's time scale from its distance to the
 * ninja. Both steps use references taken on the first frame and are skipped when these are empty.
 * The time scale is shared by the whole game, so what is set here reaches far beyond the trap.
 */
#include "tutorial/TrapEnemyTutorial.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "run/Player.h"
#include "tutorial/LessonSpawn.h"

namespace kage {

void TrapEnemyTutorial::describe(Fields<TrapEnemyTutorial>& f) {
  describeEnemy(f);
  f.state("Rb2d", &TrapEnemyTutorial::Rb2d)
      .state("Speed", &TrapEnemyTutorial::Speed)
      .state("player", &TrapEnemyTutorial::player);
}

void TrapEnemyTutorial::onFirstFrame() {
  Enemy::onFirstFrame();
  Rb2d = object().get<Body>();
  player = findPlayer(runtime());
}

void TrapEnemyTutorial::onFrame() {
  Movement();
  SetTimeScale();
}

void TrapEnemyTutorial::Movement() {
  // Only the horizontal part is replaced; the body keeps its current vertical velocity.
  if (Body* body = Rb2d.get()) body->setVelocity({Speed, body->velocity().y});
}

void TrapEnemyTutorial::SetTimeScale() {
  const Player* ninja = player.get();
  if (!ninja) return;
  Time& time = runtime().time();
  const float d = distance(object().position(), ninja->object().position());
  if (d < kSlowDistance) {
    time.setScale(kSlowScale);
    if (runtime().findWithTag(kShurikenTag)) time.setScale(kFullScale);
  }
  // Comes second so that it overrides the wider range: at distance 4 with no shuriken the scale is
  // set to 0.4, then 0; at 7 it stays 0.4.
  if (d < kStopDistance) {
    time.setScale(kStopScale);
    if (runtime().findWithTag(kShurikenTag)) time.setScale(kFullScale);
  }
}

KAGE_REGISTER(TrapEnemyTutorial)

}  // namespace kage
