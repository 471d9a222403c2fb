#include "enemies/Shuriken.h"

#include "core/Fields.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr float kHitRotation = 0;

}  // namespace

void Shuriken::describe(Fields<Shuriken>& f) {
  f.state("Rbd2", &Shuriken::Rbd2)
      .state("player", &Shuriken::player)
      .field("particle", &Shuriken::particle)
      .state("ThrowSpeed", &Shuriken::ThrowSpeed)
      .state("ShurikenRotation", &Shuriken::ShurikenRotation);
}

// The speed is taken once, here: a shuriken thrown at one run speed keeps it
// while the ninja speeds up. Without a ninja it flies at the base speed.
void Shuriken::onFirstFrame() {
  if (Object* found = runtime().find(kPlayerName)) player = found->get<::kage::Player>();
  if (const ::kage::Player* p = player.get()) ThrowSpeed += p->Speed;
  Rbd2 = object().get<Body>();
}

void Shuriken::onFrame() {
  if (Body* body = Rbd2.get()) body->setVelocity({ThrowSpeed, body->velocity().y});
  object().setRotation(object().rotation() + ShurikenRotation);
  // The first schedule is the one that lands, so one is enough.
  if (!removalScheduled_) {
    removalScheduled_ = true;
    runtime().remove(object(), kLifetime);
  }
}

void Shuriken::onTrigger(const Contact& contact) {
  // The enemy takes its life and removes us itself.
  if (contact.tag == kEnemyTag) {
    object().setRotation(kHitRotation);
    InstanciarShuriken();
  }
  if (contact.tag == kProjectileTag) {
    runtime().remove(object());
    InstanciarShuriken();
  }
  if (contact.tag == kObstacleTag) {
    runtime().remove(object());
    InstanciarShuriken();
  }
}

void Shuriken::InstanciarShuriken() { runtime().instantiate(particle, object().position()); }

KAGE_REGISTER(Shuriken)

}  // namespace kage
