/*
 * Passes the player's jump and crouch state to the Animator as two booleans; the Animator is
 * looked up once on the first frame, and while none is held both setters do nothing.
 */
#include "run/PlayerAnimation.h"

#include "animation/Animator.h"
#include "core/Fields.h"

namespace kage {
namespace {

constexpr const char* kJumpParameter = "jump";
constexpr const char* kCrouchParameter = "crouch";

}  // namespace

void PlayerAnimation::describe(Fields<PlayerAnimation>& f) { f.state("anim", &PlayerAnimation::anim); }

void PlayerAnimation::onFirstFrame() { anim = object().get<Animator>(); }

void PlayerAnimation::JumpAnim(bool state) {
  if (Animator* a = anim.get()) a->setBool(kJumpParameter, state);
}

void PlayerAnimation::CrouchAnim(bool state) {
  if (Animator* a = anim.get()) a->setBool(kCrouchParameter, state);
}

KAGE_REGISTER(PlayerAnimation)

}  // namespace kage
