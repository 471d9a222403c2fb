#include "level/SpawnEnemysTeste.h"

#include "core/Fields.h"
#include "core/Random.h"
#include "core/Runtime.h"

namespace kage {

void SpawnEnemysTeste::describe(Fields<SpawnEnemysTeste>& f) {
  f.field("Enemy", &SpawnEnemysTeste::Enemy).field("DistanceFromSpawn", &SpawnEnemysTeste::DistanceFromSpawn, fit::kPosition);
}

void SpawnEnemysTeste::onFirstFrame() {
  if (Enemy.empty()) return;
  const int slot = Random::range(0, static_cast<int>(Enemy.size()));
  const TemplateRef& chosen = Enemy[static_cast<std::size_t>(slot)];
  // An empty slot is a deliberate share of no enemy, not a fault: nothing to
  // place and nothing to log.
  if (!chosen) return;
  if (Object* enemy = runtime().instantiate(chosen, object().position() + DistanceFromSpawn))
    runtime().remove(*enemy, kEnemyLifetime);
}

KAGE_REGISTER(SpawnEnemysTeste)

}  // namespace kage
