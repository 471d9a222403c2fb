// ControlShield: keeps the visible energy shield in step with the ninja. It
// sits on the EnergyShield object (a child of the player, hidden unless the
// shield power-up runs) and, every frame it is shown, sets its Animator's
// "IsJump" (the player is off the ground) and "IsCrouch" (crouch is held).
//
//   { "type": "ControlShield" }       beside the shield's Animator
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Animator;
class Player;

class ControlShield : public Component {
  KAGE_COMPONENT(ControlShield)

 public:
  static void describe(Fields<ControlShield>& f);

  // Taken on the first frame: the Player on this object or above it, and
  // this object's Animator.
  Ref<Player> player;
  Ref<Animator> anim;

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kage
