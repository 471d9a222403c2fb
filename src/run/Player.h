// Player: the ninja. It runs right on its own, a little faster every second,
// hands its travel to the run state, and answers three controls:
//
//   jump    Z, or the on-screen button "Jump"       a longer hold (up to
//                                                   0.35 s) jumps higher
//   crouch  Down, or the button "Crouch"            cuts a rising jump and
//                                                   pulls the ninja down
//   throw   X pressed, or the button "Shuriken"     one shuriken per 0.5 s,
//           held                                    while ammunition lasts
//
// Its contacts decide what dies: enemies, barrels and enemy projectiles kill
// it unless the shield is on (tag "PlayerImortal"), obstacles always do, and
// shuriken boxes refill its ammunition. Death runs DiePlayer once: sound,
// effect, death screen, the run's coins and the record saved, the record
// submitted, the player removed.
//
// One per game scene, on the object named and tagged "Player", beside its
// Body, PlayerAnimation, PlayerPowerup and (there or on a child)
// PlayerSound. Others read its public fields: IsGrounded, isCrunched, Speed.
//
// Scene data:
//
//   { "type": "Player",
//     "Shuriken": "PlayerShuriken",      template thrown at (x + 0.5, y)
//     "particleDeath": "DeathEffect",    template left where the ninja died
//     "SkinEscolhida": ["Player/Skins/Red", "Player/Skins/Blue"],
//                                        skin bodies, all hidden; the saved
//                                        index picks the one shown
//     "Speed": 6,                        starting run speed
//     "JumpForce": 8,                    vertical velocity while a jump is held
//     "JumpCancelForce": -1,             added to the vertical velocity every
//                                        frame crouch is held outside a jump
//     "checkRadius": 0.1,                the ground test's circle
//     "feetPos": "Player/Feet",          ... and its centre (the player's own
//                                        position when left out)
//     "WhatIsGround": ["Ground"] }       layers that count as ground
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/Template.h"

namespace kage {

class Body;
class PlayerAnimation;
class PlayerPowerup;
class PlayerSound;

class Player : public Component {
  KAGE_COMPONENT(Player)

 public:
  static constexpr int kStartingShurikens = 5;
  static constexpr float kJumpHoldTime = 0.35f;

  static void describe(Fields<Player>& f);

  // Taken on the first frame.
  Ref<Body> Rb2d;
  TemplateRef Shuriken;
  // The member shares its type's name, so the type is always written
  // qualified in this class.
  Ref<::kage::PlayerAnimation> PlayerAnimation;
  TemplateRef particleDeath;
  Ref<PlayerPowerup> playerPowerUp;
  Ref<PlayerSound> playerSound;
  std::vector<ObjectRef> SkinEscolhida;

  float Speed = 0;
  float JumpForce = 0;
  float jumpTimeCounter = 0;
  float jumpTime = kJumpHoldTime;
  float JumpCancelForce = 0;
  float checkRadius = 0;
  bool isJumping = false;
  bool IsGrounded = false;
  ObjectRef feetPos;
  LayerMask WhatIsGround;
  bool isCrunched = false;
  bool ResetShuriken = false;
  int quantidadeShuriken = kStartingShurikens;
  float Velocidade = 0;

  // Whether DiePlayer has run for this life.
  bool dead() const { return dead_; }

  void onFirstFrame() override;
  void onFrame() override;
  void onTrigger(const Contact& contact) override;

  void DiePlayer();

 private:
  void Movement();
  void Crouch();
  void Throw();
  void Jump();
  Routine CooldownThrowShuriken();
  void showShurikens(int count);
  void showSkin();

  bool dead_ = false;
};

}  // namespace kage
