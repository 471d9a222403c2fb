#include "enemies/ShieldEnemy.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"

namespace kage {

void ShieldEnemy::describe(Fields<ShieldEnemy>& f) { describeEnemy(f); }

void ShieldEnemy::TypeDeath() {
  Enemy::TypeDeath();
  // The root carries the body, the animator and whatever is left of the
  // shield; an enemy placed without one just goes by itself.
  if (Object* root = object().parent()) runtime().remove(*root);
}

KAGE_REGISTER(ShieldEnemy)

}  // namespace kage
