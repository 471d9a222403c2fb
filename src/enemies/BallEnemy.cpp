#include "enemies/BallEnemy.h"

#include "core/Fields.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {

void BallEnemy::describe(Fields<BallEnemy>& f) {
  f.state("Rbd2", &BallEnemy::Rbd2).state("ThrowSpeed", &BallEnemy::ThrowSpeed);
}

void BallEnemy::onFirstFrame() { Rbd2 = object().get<Body>(); }

void BallEnemy::onFrame() {
  if (Body* body = Rbd2.get()) body->setVelocity({ThrowSpeed, body->velocity().y});
  // Its life ends 3 seconds after its first frame (which shares this frame's
  // time). Asking again every frame would only ever add later removals that
  // never win, so one is asked for.
  if (!removalScheduled_) {
    runtime().remove(object(), kLifetime);
    removalScheduled_ = true;
  }
}

KAGE_REGISTER(BallEnemy)

}  // namespace kage
