#include "enemies/ShotEnemy.h"

#include <cmath>

#include "animation/Animator.h"
#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "game/Tags.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr const char* kShootParameter = "Shoot";
constexpr float kShurikenDepth = 0;

}  // namespace

void ShotEnemy::describe(Fields<ShotEnemy>& f) {
  describeEnemy(f);
  f.field("EnemyShuriken", &ShotEnemy::EnemyShuriken)
      .state("anim", &ShotEnemy::anim)
      .state("player", &ShotEnemy::player)
      .state("resetShuriken", &ShotEnemy::resetShuriken)
      .state("DistanceToShot", &ShotEnemy::DistanceToShot);
}

void ShotEnemy::onFirstFrame() {
  Enemy::onFirstFrame();
  anim = object().get<Animator>();
  if (Object* p = runtime().find(kPlayerName)) player = p->get<Player>();
}

void ShotEnemy::onFrame() { AttackShuriken(); }

void ShotEnemy::AttackShuriken() {
  // A player who died in this frame's physics step is only removed at its
  // end; it draws no more fire either.
  Player* target = player.get();
  if (!target || target->dead()) return;
  const Vec3 at = object().position();
  const float distance = kage::distance(at, target->object().position());
  if (resetShuriken) return;
  if (!(distance < DistanceToShot)) return;
  setShoot(true);
  runtime().instantiate(EnemyShuriken, {at.x + kShurikenOffsetX, at.y + kShurikenOffsetY, kShurikenDepth});
  startRoutine(resetAnimationIdle());
  // Set before the wait starts, so that no wait length could leave it stuck.
  resetShuriken = true;
  startRoutine(WaitThrowShuriken());
}

Routine ShotEnemy::WaitThrowShuriken() {
  co_await wait(kReloadSeconds);
  resetShuriken = false;
}

Routine ShotEnemy::resetAnimationIdle() {
  co_await wait(kShootAnimationSeconds);
  setShoot(false);
}

// A thrower without an animator still throws; it just shows nothing.
void ShotEnemy::setShoot(bool shooting) {
  if (Animator* a = anim.get()) a->setBool(kShootParameter, shooting);
}

KAGE_REGISTER(ShotEnemy)

}  // namespace kage
