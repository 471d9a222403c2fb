/*
 * Times how long the player is off the ground and spawns a dust effect at the feet on landing if
 * that was long enough.
 */
#include "run/LandingDust.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "run/Player.h"

namespace kage {

void LandingDust::describe(Fields<LandingDust>& f) {
  f.field("dust", &LandingDust::dust)
      .field("feet", &LandingDust::feet)
      .field("minAir", &LandingDust::minAir)
      .state("inAir", &LandingDust::inAir);
}

void LandingDust::onFrame() {
  const Player* p = object().get<Player>();
  if (!p || p->dead()) return;
  if (!p->IsGrounded) {
    inAir += runtime().time().delta();
    return;
  }
  if (inAir >= minAir && dust) {
    const Vec3 at = object().position();
    runtime().instantiate(dust, {at.x + feet.x, at.y + feet.y, at.z});
  }
  // Cleared on each grounded frame, so short hops do not add up: two of 0.15 seconds never reach a
  // minAir of 0.2.
  inAir = 0;
}

KAGE_REGISTER(LandingDust)

}  // namespace kage
