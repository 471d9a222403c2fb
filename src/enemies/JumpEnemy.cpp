#include "enemies/JumpEnemy.h"

#include "animation/Animator.h"
#include "core/Fields.h"
#include "game/AudioManager.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {
namespace {

constexpr const char* kTouchingGround = "TouchingGround";

}  // namespace

void JumpEnemy::describe(Fields<JumpEnemy>& f) {
  describeEnemy(f);
  f.field("JumpForce", &JumpEnemy::JumpForce, fit::kSpeed)
      .field("checkRadius", &JumpEnemy::checkRadius, fit::kSize)
      .field("feetPos", &JumpEnemy::feetPos)
      .field("WhatIsGround", &JumpEnemy::WhatIsGround)
      .state("IsGrounded", &JumpEnemy::IsGrounded)
      .state("CanJumpAgain", &JumpEnemy::CanJumpAgain)
      .state("rb2d", &JumpEnemy::rb2d)
      .state("anim", &JumpEnemy::anim);
}

void JumpEnemy::onFirstFrame() {
  Enemy::onFirstFrame();
  rb2d = object().get<Body>();
  anim = object().get<Animator>();
}

void JumpEnemy::onFrame() { Jump(); }

void JumpEnemy::Jump() {
  // Without a feet point the probe stands at the enemy's own origin, as the
  // player's does, rather than nowhere.
  const Vec2 feet = feetPos ? feetPos->position().xy() : object().position().xy();
  IsGrounded = runtime().physics().overlapCircle(feet, checkRadius, WhatIsGround);

  if (IsGrounded && !CanJumpAgain) {
    if (Body* body = rb2d.get()) body->setVelocity({body->velocity().x, JumpForce});
    // It has left the ground as far as this frame's animation is concerned,
    // though the physics step that lifts it comes later.
    IsGrounded = false;
    CanJumpAgain = true;
    startRoutine(JumpAgain());
  }

  if (Animator* animator = anim.get()) animator->setBool(kTouchingGround, IsGrounded);
}

Routine JumpEnemy::JumpAgain() {
  co_await wait(kJumpLock);
  CanJumpAgain = false;
}

KAGE_REGISTER(JumpEnemy)

}  // namespace kage
