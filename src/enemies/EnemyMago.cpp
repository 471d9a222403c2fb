#include "enemies/EnemyMago.h"

#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "game/Tags.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr float kPowerDepth = 0;

}  // namespace

void EnemyMago::describe(Fields<EnemyMago>& f) {
  describeEnemy(f);
  f.field("EnemyPower", &EnemyMago::EnemyPower)
      .state("player", &EnemyMago::player)
      .state("resetPower", &EnemyMago::resetPower)
      .state("DistanceToShot", &EnemyMago::DistanceToShot)
      .state("PosPower", [](const EnemyMago& m) { return Json(m.PosPower); });
}

void EnemyMago::onFirstFrame() {
  Enemy::onFirstFrame();
  if (Object* p = runtime().find(kPlayerName)) player = p->get<Player>();
}

void EnemyMago::onFrame() { AttackPower(); }

void EnemyMago::AttackPower() {
  // A player who died in this frame's physics step is only removed at its
  // end; it draws no more fire either.
  Player* target = player.get();
  if (!target || target->dead()) return;
  const Vec3 at = object().position();
  const float distance = kage::distance(at, target->object().position());
  // Drawn every frame, fired or not, so that a seeded run takes the same
  // numbers from the generator whatever the player does.
  const int f = Random::range(0, static_cast<int>(PosPower.size()));
  if (resetPower) return;
  if (!(distance < DistanceToShot)) return;
  runtime().instantiate(EnemyPower, {at.x + kPowerOffsetX, at.y + PosPower[static_cast<std::size_t>(f)], kPowerDepth});
  // Set before the wait starts, so that no wait length could leave it stuck.
  resetPower = true;
  startRoutine(WaitThrowPower());
}

Routine EnemyMago::WaitThrowPower() {
  co_await wait(kReloadSeconds);
  resetPower = false;
}

KAGE_REGISTER(EnemyMago)

}  // namespace kage
