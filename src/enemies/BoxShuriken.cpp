/*
 * Settles the box's count from its dropper or, failing that, on the first frame; dropped_ keeps
 * the second path from overwriting the first. Player contact then only triggers sound and effect,
 * leaving the count unchanged.
 */
#include "enemies/BoxShuriken.h"

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "enemies/Enemy.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"

namespace kage {
namespace {

constexpr const char* kPickSound = "PowerupSound";
constexpr double kPickEffectLifetime = 5;

}  // namespace

void BoxShuriken::describe(Fields<BoxShuriken>& f) {
  f.field("qtdShurikenDrop", &BoxShuriken::qtdShurikenDrop)
      .field("ParticlePick", &BoxShuriken::ParticlePick)
      .state("enemy", &BoxShuriken::enemy)
      .state("dropped", &BoxShuriken::dropped_);
}

void BoxShuriken::DroppedBy(Enemy& dropper) {
  enemy = &dropper;
  // Copied by value, so the count outlives the dying enemy.
  qtdShurikenDrop = dropper.QuantidadeDrop;
  dropped_ = true;
}

void BoxShuriken::onFirstFrame() {
  // Without this, a box dropped with 5 could change to 2 if the first tagged enemy found carries
  // 2.
  if (dropped_) return;
  Object* found = runtime().findWithTag(kEnemyTag);
  if (!found) return;
  if (Enemy* e = found->get<Enemy>()) {
    enemy = e;
    qtdShurikenDrop = e->QuantidadeDrop;
  }
}

// The player's side adds the shurikens and removes the box; this is only the
// show.
void BoxShuriken::onTrigger(const Contact& contact) {
  if (contact.tag != kPlayerTag && contact.tag != kPlayerImortalTag) return;
  PlayPickSound();
  // A null result means there is no effect to schedule for removal.
  if (Object* effect = runtime().instantiate(ParticlePick, object().position()))
    runtime().remove(*effect, kPickEffectLifetime);
}

void BoxShuriken::PlayPickSound() {
  if (AudioManager* registry = AudioManager::firstShown(runtime())) registry->Play(kPickSound);
}

KAGE_REGISTER(BoxShuriken)

}  // namespace kage
