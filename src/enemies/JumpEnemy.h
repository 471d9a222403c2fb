// JumpEnemy: an enemy that hops whenever it stands on the ground, at most
// once every 1.5 seconds of game time. A hop sets only the vertical speed
// (JumpForce); the horizontal one, gravity and landing are the physics
// engine's. Landing early, it waits on the ground for the lock to end;
// still in the air when it ends, it hops again the frame it lands.
//
// Every frame a circle of checkRadius at feetPos is tested against the
// WhatIsGround layers; "TouchingGround" on its animator follows the result,
// and is false in the frame of a hop. Lives, kills, drops and contacts are
// Enemy's.
//
//   { "name": "Kaeru", "tag": "Enemy", "layer": "Enemy",
//     "components": [
//       { "type": "Body", "mass": 1 },
//       { "type": "BoxCollider", "size": [0.8, 0.8] },
//       { "type": "Animator", ... "TouchingGround" ... },
//       { "type": "JumpEnemy", "vidas": 1, "QuantidadeDrop": 2,
//         "particleDeath": "EnemyDeathEffect", "boxShuriken": "ShurikenBox",
//         "JumpForce": 6, "checkRadius": 0.1,
//         "feetPos": "Feet", "WhatIsGround": ["Ground"] } ],
//     "children": [ { "name": "Feet", "position": [0, -0.4] } ] }
//
// One collider on the body: the solid box it stands on is also what the
// player's and the shurikens' trigger areas touch. A second collider on the
// same body (a trigger beside the box) is a second contact for every
// shuriken, and takes a second life.
#pragma once

#include "enemies/Enemy.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Animator;
class Body;

class JumpEnemy : public Enemy {
  KAGE_COMPONENT(JumpEnemy)

 public:
  // Seconds of game time from one hop until the next is allowed.
  static constexpr double kJumpLock = 1.5;

  static void describe(Fields<JumpEnemy>& f);

  // Scene data.
  float JumpForce = 0;
  float checkRadius = 0;
  ObjectRef feetPos;
  LayerMask WhatIsGround;

  // This frame's ground probe; false in the frame of a hop.
  bool IsGrounded = false;
  // True from a hop until the lock ends.
  bool CanJumpAgain = false;

  // Enemy's set-up first, then the body and the animator.
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void Jump();
  Routine JumpAgain();

  Ref<Body> rb2d;
  Ref<Animator> anim;
};

}  // namespace kage
