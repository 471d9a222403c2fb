#include "enemies/Barril.h"

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"

namespace kage {
namespace {

constexpr const char* kExplosionSound = "ExplosionSound";

}  // namespace

void Barril::describe(Fields<Barril>& f) {
  f.field("explosion", &Barril::explosion).state("exploded", &Barril::exploded_);
}

// The ninja removes the barrel from its side too, in whichever order the
// physics reports the contact; our own flag, not the removal, says whether
// the barrel has gone off already.
void Barril::onTrigger(const Contact& contact) {
  if (contact.tag == kPlayerTag || contact.tag == kPlayerImortalTag) Explode();
  if (contact.tag == kShurikenTag) {
    Explode();
    if (contact.object) runtime().remove(*contact.object);
  }
}

void Barril::Explode() {
  if (exploded_) return;
  exploded_ = true;
  PlayExplosionSound();
  Vec3 at = object().position();
  at.y += kExplosionHeight;
  at.z = kExplosionDepth;
  runtime().instantiate(explosion, at);
  runtime().remove(object());
}

void Barril::PlayExplosionSound() {
  if (AudioManager* registry = AudioManager::firstShown(runtime())) registry->Play(kExplosionSound);
}

KAGE_REGISTER(Barril)

}  // namespace kage
