#include "enemies/EscudoEnemy.h"

#include <cmath>

#include "core/Fields.h"
#include "game/ScreenShake.h"
#include "game/AudioManager.h"
#include "animation/Animator.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"

namespace kage {
namespace {

constexpr const char* kBrokeShieldSound = "BrokeShield";
constexpr const char* kBrokenParameter = "QuebrarEscudo";
// Below this length a position has no direction (a shield at the origin is
// not knocked anywhere).
constexpr float kMinDirectionLength = 1e-5f;

}  // namespace

void EscudoEnemy::describe(Fields<EscudoEnemy>& f) {
  f.field("rigidBodyEnemy", &EscudoEnemy::rigidBodyEnemy)
      .field("thrust", &EscudoEnemy::thrust, fit::kForce)
      .state("anim", &EscudoEnemy::anim)
      .state("audioM", &EscudoEnemy::audioM);
}

Vec2 EscudoEnemy::KnockBack(Vec3 p, float strength) {
  // From the world origin to the shield, not from the hit: far down the
  // course to the right this points away from the oncoming runner.
  float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  if (length < kMinDirectionLength) return {};
  return Vec2{p.x / length, p.y / length} * strength;
}

void EscudoEnemy::onFirstFrame() {
  anim = object().getInParent<Animator>();
  rigidBodyEnemy = object().getInParent<Body>();
  audioM = AudioManager::onNamedObject(runtime());
}

void EscudoEnemy::onTrigger(const Contact& contact) {
  if (contact.tag != kShurikenTag) return;
  Vec2 impulse = KnockBack(object().position(), thrust);
  if (AudioManager* registry = audioM.get()) registry->Play(kBrokeShieldSound);
  if (Impact* jolt = object().get<Impact>()) jolt->fire();
  if (Body* body = rigidBodyEnemy.get()) body->addImpulse(impulse);
  if (Animator* animator = anim.get()) animator->setBool(kBrokenParameter, true);
  runtime().remove(object());
}

KAGE_REGISTER(EscudoEnemy)

}  // namespace kage
