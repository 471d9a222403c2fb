#include "enemies/PowerMageEnemy.h"

#include "core/Fields.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {

void PowerMageEnemy::describe(Fields<PowerMageEnemy>& f) {
  f.state("Rbd2", &PowerMageEnemy::Rbd2).state("ThrowSpeed", &PowerMageEnemy::ThrowSpeed);
}

// The removal is asked for once, here: asking again every frame for 3 seconds
// later would change nothing (the earliest removal wins) but would pile up a
// pending removal per frame of flight.
void PowerMageEnemy::onFirstFrame() {
  Rbd2 = object().get<Body>();
  runtime().remove(object(), kLifetime);
}

void PowerMageEnemy::onFrame() {
  if (Body* body = Rbd2.get()) body->setVelocity({ThrowSpeed, body->velocity().y});
}

KAGE_REGISTER(PowerMageEnemy)

}  // namespace kage
