// EnemyShurikenMove: what makes the thrower's shuriken fly. It moves left at
// Speed, leaving its vertical motion (and its spin) to the physics, and is
// gone LifeTime seconds after its first frame unless something removes it
// first.
//
// The shuriken's template carries a Body (gravityScale 0 to fly level;
// fixedRotation false with an initialAngularVelocity to spin) and, on a
// child, the trigger tagged "DestroyShuriken" that the player and the
// player's shuriken react to. A shielded player removes only that child, so
// the rest flies on harmlessly until its LifeTime is up.
//
//   { "name": "EnemyShuriken",
//     "components": [ { "type": "Body", "gravityScale": 0, "fixedRotation": false,
//                       "initialAngularVelocity": 720 },
//                     { "type": "EnemyShurikenMove", "Speed": 6, "LifeTime": 3 } ],
//     "children": [ { "name": "Hit", "tag": "DestroyShuriken",
//                     "components": [ { "type": "CircleCollider",
//                                       "radius": 0.2, "isTrigger": true } ] } ] }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Body;

class EnemyShurikenMove : public Component {
  KAGE_COMPONENT(EnemyShurikenMove)
 public:
  static void describe(Fields<EnemyShurikenMove>& f);

  // Scene data. World units per second, to the left (a negative value flies
  // right).
  float Speed = 4;
  // Scene data. Seconds of game time from the first frame to the removal.
  float LifeTime = 3;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Ref<Body> body;
};

}  // namespace kage
