/*
 * Copies the player's ground and crouch state into the shield's Animator on each frame it runs,
 * through references looked up once on the first frame.
 */
#include "run/ControlShield.h"

#include "animation/Animator.h"
#include "core/Fields.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr const char* kJumpParameter = "IsJump";
constexpr const char* kCrouchParameter = "IsCrouch";

}  // namespace

void ControlShield::describe(Fields<ControlShield>& f) {
  f.state("player", &ControlShield::player).state("anim", &ControlShield::anim);
}

void ControlShield::onFirstFrame() {
  player = object().getInParent<Player>();
  anim = object().get<Animator>();
}

void ControlShield::onFrame() {
  const Player* p = player.get();
  Animator* a = anim.get();
  // Either reference may be empty, when the lookup found nothing; the frame then sets no
  // parameter.
  if (!p || !a) return;
  a->setBool(kJumpParameter, !p->IsGrounded);
  a->setBool(kCrouchParameter, p->isCrunched);
}

KAGE_REGISTER(ControlShield)

}  // namespace kage
