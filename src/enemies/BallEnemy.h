// BallEnemy: a short-lived rolling hazard. Every frame it sets the
// horizontal velocity of its body to 4 units per second to the left (the
// vertical one is the physics engine's), and it is removed 3 seconds after
// its first frame, touched or not, having rolled about 12 units. It is not
// an Enemy: no lives and no contact handler; what makes it deadly is the
// tag its object carries.
//
//   { "type": "BallEnemy" }   beside its Body and collider
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Body;

class BallEnemy : public Component {
  KAGE_COMPONENT(BallEnemy)

 public:
  // World units per second; negative is to the left.
  static constexpr float kThrowSpeed = -4;
  // Seconds of game time from its first frame to its removal.
  static constexpr double kLifetime = 3;

  static void describe(Fields<BallEnemy>& f);

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Ref<Body> Rbd2;
  float ThrowSpeed = kThrowSpeed;
  bool removalScheduled_ = false;
};

}  // namespace kage
