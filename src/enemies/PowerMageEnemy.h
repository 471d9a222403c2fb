// PowerMageEnemy: the mage's power in flight. It moves left at 4 units per
// second, leaving its vertical motion to the physics, and is gone 3 seconds
// after its first frame (about 12 units on), unless something removes it
// first. Cast just right of the mage, it passes the mage on its way to the
// runner.
//
// The power's template carries a Body (gravityScale 0 to fly level) and,
// on a child, the trigger tagged "DestroyShuriken" that the player and the
// player's shuriken react to:
//
//   { "name": "MagePower",
//     "components": [ { "type": "Body", "gravityScale": 0 },
//                     { "type": "PowerMageEnemy" } ],
//     "children": [ { "name": "Hit", "tag": "DestroyShuriken",
//                     "components": [ { "type": "CircleCollider",
//                                       "radius": 0.25, "isTrigger": true } ] } ] }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Body;

class PowerMageEnemy : public Component {
  KAGE_COMPONENT(PowerMageEnemy)
 public:
  static constexpr float kThrowSpeed = -4;
  static constexpr double kLifetime = 3;

  static void describe(Fields<PowerMageEnemy>& f);

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Ref<Body> Rbd2;
  float ThrowSpeed = kThrowSpeed;
};

}  // namespace kage
