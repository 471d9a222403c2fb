// PlayerAnimation: the ninja's animation parameters, set by Player every
// frame. The poses themselves (and the crouched collider) are the
// Animator's scene data.
//
//   { "type": "PlayerAnimation" }     beside the player's Animator
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Animator;

class PlayerAnimation : public Component {
  KAGE_COMPONENT(PlayerAnimation)

 public:
  static void describe(Fields<PlayerAnimation>& f);

  // The Animator of the same object, taken on the first frame.
  Ref<Animator> anim;

  // Sets "jump".
  void JumpAnim(bool state);
  // Sets "crouch".
  void CrouchAnim(bool state);

  void onFirstFrame() override;
};

}  // namespace kage
