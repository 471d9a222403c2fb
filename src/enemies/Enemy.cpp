#include "enemies/Enemy.h"

#include <algorithm>

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "enemies/BoxShuriken.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/gameManager.h"

namespace kage {
namespace {

constexpr const char* kDeathSound = "SoundDeath";

constexpr int kLivesPerHit = 1;
// At or below, not equal: a template with no lives still dies on the first hit.
constexpr int kDeathThreshold = 0;
constexpr float kBoxHeight = 0.5f;
constexpr float kBoxDepth = 0;
constexpr double kKillEffectLifetime = 2;
constexpr double kContactEffectLifetime = 5;

}  // namespace

void Enemy::describe(Fields<Enemy>& f) { describeEnemy(f); }

void Enemy::onFirstFrame() {
  audioManager = AudioManager::onNamedObject(runtime());
}

void Enemy::onTrigger(const Contact& contact) {
  if (contact.tag == kShurikenTag) {
    // One shuriken takes one life, however many of this enemy's colliders
    // it touches.
    if (!firstHitBy(contact.object)) return;
    vidas -= kLivesPerHit;
    // Taken out of play even when it reaches an enemy that already died in
    // this frame.
    if (contact.object) runtime().remove(*contact.object);
    if (vidas <= kDeathThreshold && !dead_) ShurikenKill();
  }
  if ((contact.tag == kPlayerTag || contact.tag == kPlayerImortalTag) && !dead_) PlayerContact();
}

bool Enemy::firstHitBy(const Object* shuriken) {
  if (!shuriken) return true;
  ObjectId id = shuriken->id();
  if (std::find(hitBy_.begin(), hitBy_.end(), id) != hitBy_.end()) return false;
  // Shurikens live for a second or two: the last few are all that can hit again.
  if (hitBy_.size() == kRememberedHits) hitBy_.erase(hitBy_.begin());
  hitBy_.push_back(id);
  return true;
}

void Enemy::TypeDeath() { runtime().remove(object()); }

void Enemy::ShurikenKill() {
  dead_ = true;
  DeathSound();
  DropBox();
  DeathEffect(kKillEffectLifetime);
  if (gameManager* gm = gameManager::Instance()) gm->SomarInimigos();
  TypeDeath();
}

// No box and no kill: running into an enemy is not killing it.
void Enemy::PlayerContact() {
  dead_ = true;
  DeathSound();
  DeathEffect(kContactEffectLifetime);
  TypeDeath();
}

void Enemy::DeathSound() {
  if (AudioManager* registry = audioManager.get()) registry->Play(kDeathSound);
}

void Enemy::DeathEffect(double lifetime) {
  if (Object* effect = runtime().instantiate(particleDeath, object().position())) runtime().remove(*effect, lifetime);
}

void Enemy::DropBox() {
  Vec3 at = object().position();
  at.y += kBoxHeight;
  at.z = kBoxDepth;
  Object* box = runtime().instantiate(boxShuriken, at);
  if (!box) return;
  // The box's own first frame comes after this enemy is gone, so it learns
  // its count from us now rather than from whatever enemy it finds then.
  if (auto* b = box->getInChildren<BoxShuriken>(true)) b->DroppedBy(*this);
}

KAGE_REGISTER(Enemy)

}  // namespace kage
