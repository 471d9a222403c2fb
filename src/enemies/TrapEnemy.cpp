/*
 * Fetches the body once, after Enemy's own set-up, and rewrites its horizontal speed each frame,
 * undoing whatever a collision did to it; without a body the step is skipped.
 */
#include "enemies/TrapEnemy.h"

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "physics/Physics.h"

namespace kage {

void TrapEnemy::describe(Fields<TrapEnemy>& f) {
  describeEnemy(f);
  f.state("Rb2d", &TrapEnemy::Rb2d).state("Speed", &TrapEnemy::Speed);
}

void TrapEnemy::onFirstFrame() {
  Enemy::onFirstFrame();
  Rb2d = object().get<Body>();
}

void TrapEnemy::onFrame() { Movement(); }

void TrapEnemy::Movement() {
  if (Body* body = Rb2d.get()) body->setVelocity({Speed, body->velocity().y});
}

KAGE_REGISTER(TrapEnemy)

}  // namespace kage
