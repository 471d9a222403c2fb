// EscudoEnemy: the shield in front of a shielded enemy. The first shuriken
// breaks it: "BrokeShield", a knock-back impulse on the enemy's body,
// "QuebrarEscudo" on its animator, and the shield part goes. It takes no
// life and leaves the shuriken alone (the shield object's tag decides what
// the shuriken does).
//
//   { "type": "EscudoEnemy", "thrust": 10 }     the body and the animator are
//                                               found up the hierarchy
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Animator;
class AudioManager;
class Body;

class EscudoEnemy : public Component {
  KAGE_COMPONENT(EscudoEnemy)
 public:
  static void describe(Fields<EscudoEnemy>& f);

  // Overwritten on the first frame with the first body on the shield or its
  // ancestors (the enemy's root).
  Ref<Body> rigidBodyEnemy;
  // Strength of the knock-back. Scene data.
  float thrust = 0;

  void onFirstFrame() override;
  void onTrigger(const Contact& contact) override;

  // The knock-back for a shield standing at `shieldPosition`: along the
  // direction from the world origin to the shield, `thrust` long, x and y.
  static Vec2 KnockBack(Vec3 shieldPosition, float thrust);

 private:
  Ref<Animator> anim;
  Ref<AudioManager> audioM;
};

}  // namespace kage
