#include "enemies/EnemyShurikenMove.h"

#include "core/Fields.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {

void EnemyShurikenMove::describe(Fields<EnemyShurikenMove>& f) {
  f.field("Speed", &EnemyShurikenMove::Speed, fit::kSpeed)
      .field("LifeTime", &EnemyShurikenMove::LifeTime, fit::kDuration)
      .state("body", &EnemyShurikenMove::body);
}

void EnemyShurikenMove::onFirstFrame() {
  body = object().get<Body>();
  runtime().remove(object(), LifeTime);
}

// Every frame rather than once: a shuriken knocked about by a collision
// still heads left at its speed.
void EnemyShurikenMove::onFrame() {
  if (Body* b = body.get()) b->setVelocity({-Speed, b->velocity().y});
}

KAGE_REGISTER(EnemyShurikenMove)

}  // namespace kage
