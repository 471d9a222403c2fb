#include "run/Player.h"

#include <algorithm>

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "enemies/BoxShuriken.h"
#include "hud/UIManager.h"
#include "core/Input.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/CappedAdd.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "run/PlayerAnimation.h"
#include "run/PlayerPowerup.h"
#include "run/PlayerSound.h"
#include "run/gameManager.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

// The run speed grows by this much per second, every second, with no cap.
constexpr float kSpeedGainPerSecond = 0.012f;
// The travel accumulator runs one unit per second ahead of the speed.
constexpr float kTravelBonus = 1;

constexpr double kThrowCooldown = 0.5;
constexpr float kThrowOffsetX = 0.5f;
constexpr float kThrowDepth = 0;
constexpr double kDeathEffectLifetime = 2;
constexpr int kNoShurikens = 0;

constexpr int kDefaultSkin = 0;

constexpr const char* kJumpButton = "Jump";
constexpr const char* kCrouchButton = "Crouch";
constexpr const char* kShurikenButton = "Shuriken";

constexpr const char* kDeathSound = "SoundDeath";

bool jumpPressed(const Input& in) { return in.keyPressed(Key::Z) || in.buttonPressed(kJumpButton); }
bool jumpHeld(const Input& in) { return in.keyHeld(Key::Z) || in.buttonHeld(kJumpButton); }
bool crouchHeld(const Input& in) { return in.keyHeld(Key::Down) || in.buttonHeld(kCrouchButton); }

// Ammunition never goes below none, nor wraps past the top of an int when a
// box's count is absurd.
int addShurikens(int have, int more) { return std::max(kNoShurikens, addCapped(have, more)); }

}  // namespace

void Player::describe(Fields<Player>& f) {
  f.state("Rb2d", &Player::Rb2d)
      .field("Shuriken", &Player::Shuriken)
      .state("PlayerAnimation", &Player::PlayerAnimation)
      .field("particleDeath", &Player::particleDeath)
      .state("playerPowerUp", &Player::playerPowerUp)
      .state("playerSound", &Player::playerSound)
      .field("SkinEscolhida", &Player::SkinEscolhida)
      .field("Speed", &Player::Speed, fit::kSpeed)
      .field("JumpForce", &Player::JumpForce, fit::kSpeed)
      .state("jumpTimeCounter", &Player::jumpTimeCounter)
      .state("jumpTime", &Player::jumpTime)
      .field("JumpCancelForce", &Player::JumpCancelForce, fit::kForce)
      .field("checkRadius", &Player::checkRadius, fit::kSize)
      .state("isJumping", &Player::isJumping)
      .state("IsGrounded", &Player::IsGrounded)
      .field("feetPos", &Player::feetPos)
      .field("WhatIsGround", &Player::WhatIsGround)
      .state("isCrunched", &Player::isCrunched)
      .state("ResetShuriken", &Player::ResetShuriken)
      .state("quantidadeShuriken", &Player::quantidadeShuriken)
      .state("Velocidade", &Player::Velocidade)
      .state("dead", &Player::dead_);
}

void Player::onFirstFrame() {
  Rb2d = object().get<Body>();
  PlayerAnimation = object().get<::kage::PlayerAnimation>();
  playerPowerUp = object().get<PlayerPowerup>();
  playerSound = object().getInChildren<PlayerSound>();
  showSkin();
  if (UIManager* ui = UIManager::Instance()) ui->TelaMenuDeathOff();
}

// The index is written only by the shop, but a save from another version of
// the skin list (or a hand-edited file) must not leave the ninja invisible:
// anything outside the list shows the first skin.
void Player::showSkin() {
  if (SkinEscolhida.empty()) return;
  int index = SaveStore::loadInt(kSkinKey, kDefaultSkin);
  if (index < 0 || index >= static_cast<int>(SkinEscolhida.size())) index = kDefaultSkin;
  if (Object* skin = SkinEscolhida[static_cast<std::size_t>(index)].get()) skin->setActive(true);
}

void Player::onFrame() {
  // Dead in this frame's physics step: the object goes at the end of the
  // frame, and nothing of the run may move on until then.
  if (dead_) return;
  Movement();
  Crouch();
  Throw();
  Jump();
}

void Player::Movement() {
  const float dt = runtime().time().delta();
  Speed += dt * kSpeedGainPerSecond;
  if (Body* body = Rb2d.get()) body->setVelocity({Speed, body->velocity().y});
  Velocidade += (Speed + kTravelBonus) * dt;
  if (gameManager* gm = gameManager::Instance()) gm->ContagemDistancia(Velocidade);
}

void Player::Crouch() {
  const bool held = crouchHeld(runtime().input());
  if (auto* anim = PlayerAnimation.get()) anim->CrouchAnim(held);
  isCrunched = held;
}

void Player::showShurikens(int count) {
  if (UIManager* ui = UIManager::Instance()) ui->playerShurikens(count);
}

void Player::Throw() {
  showShurikens(quantidadeShuriken);
  const Input& in = runtime().input();
  const bool wanted = in.keyPressed(Key::X) || in.buttonHeld(kShurikenButton);
  if (!wanted || ResetShuriken || isCrunched) return;
  if (quantidadeShuriken <= kNoShurikens) {
    showShurikens(kNoShurikens);
    return;
  }
  quantidadeShuriken -= 1;
  if (PlayerSound* sound = playerSound.get()) sound->PlayShurikenSound();
  const Vec3 at = object().position();
  runtime().instantiate(Shuriken, {at.x + kThrowOffsetX, at.y, kThrowDepth});
  startRoutine(CooldownThrowShuriken());
  ResetShuriken = true;
  showShurikens(quantidadeShuriken);
}

Routine Player::CooldownThrowShuriken() {
  co_await wait(kThrowCooldown);
  ResetShuriken = false;
}

void Player::Jump() {
  const Input& in = runtime().input();
  const Vec2 feet = feetPos ? feetPos->position().xy() : object().position().xy();
  IsGrounded = runtime().physics().overlapCircle(feet, checkRadius, WhatIsGround);

  Body* body = Rb2d.get();
  if (jumpPressed(in) && IsGrounded && !isCrunched) {
    if (PlayerSound* sound = playerSound.get()) sound->PlayJumpSound();
    isJumping = true;
    jumpTimeCounter = jumpTime;
    if (body) body->setVelocity({body->velocity().x, JumpForce});
  }

  if (jumpHeld(in) && isJumping && !isCrunched) {
    // Out of hold time the jump stays "held" until the control is let go, so
    // that a long press cannot lift twice.
    if (jumpTimeCounter > 0) {
      if (body) body->setVelocity({body->velocity().x, JumpForce});
      jumpTimeCounter -= runtime().time().delta();
    }
  } else {
    isJumping = false;
    if (crouchHeld(in) && body) body->setVelocity({body->velocity().x, body->velocity().y + JumpCancelForce});
  }

  PlayerPowerup* powerup = playerPowerUp.get();
  if (powerup) powerup->DoublejumpPowerup();

  auto* anim = PlayerAnimation.get();
  if (IsGrounded) {
    if (anim) anim->JumpAnim(false);
    if (powerup) powerup->extraJump = true;
  } else if (anim) {
    anim->JumpAnim(true);
  }
}

void Player::onTrigger(const Contact& contact) {
  Object* other = contact.object;
  if (!other) return;
  const std::string& own = object().tag();
  const std::string& tag = contact.tag;

  if (tag == kProjectileTag || tag == kBarrelTag || (own == kPlayerImortalTag && tag == kEnemyTag))
    runtime().remove(*other);
  if (own == kPlayerTag && tag == kEnemyTag) {
    DiePlayer();
    runtime().remove(*other);
  }
  if (own == kPlayerTag && tag == kBarrelTag) {
    DiePlayer();
    runtime().remove(*other);
  }
  if (own == kPlayerTag && tag == kProjectileTag) {
    DiePlayer();
    // The collider is a child of the projectile; the whole projectile goes.
    if (Object* projectile = other->parent()) runtime().remove(*projectile);
  }
  if (tag == kObstacleTag) DiePlayer();
  if (tag == kBoxTag) {
    BoxShuriken* box = other->getInParent<BoxShuriken>();
    Object& boxObject = box ? box->object() : *other;
    // A box already taken in this frame (the ninja touching it with two
    // colliders) gives nothing more.
    if (!boxObject.removed()) {
      if (box) quantidadeShuriken = addShurikens(quantidadeShuriken, box->qtdShurikenDrop);
      runtime().remove(boxObject);
    }
  }
}

// Once per life: the object is removed only at the end of the frame, and a
// second fatal contact in the same physics step must not pay the run's coins
// into the balance a second time.
void Player::DiePlayer() {
  if (dead_) return;
  dead_ = true;

  if (AudioManager* registry = AudioManager::firstShown(runtime())) registry->Play(kDeathSound);
  if (Object* effect = runtime().instantiate(particleDeath, object().position()))
    runtime().remove(*effect, kDeathEffectLifetime);
  if (UIManager* ui = UIManager::Instance()) ui->TelaMenuDeathOn();
  if (gameManager* gm = gameManager::Instance()) gm->SomarMoedas();
  if (gameManager* gm = gameManager::Instance()) SaveStore::saveInt(kRecordKey, gm->DistanciaRecorde);
  if (gameManager* gm = gameManager::Instance()) gm->SaveScore();
  runtime().remove(object());
}

KAGE_REGISTER(Player)

}  // namespace kage
