// SpawnEnemysTeste: an enemy spawn point on a map block. On its first frame
// (right after its block is created) it draws one slot of Enemy at random
// and, when the slot holds a template, places a copy of it at its own
// position plus DistanceFromSpawn. Empty slots are shares of "no enemy": a
// list of three templates and one empty slot fills three points in four.
// The copy is a scene object of its own, so it outlives the block, and it is
// removed 30 seconds after it was placed, dead or alive.
//
//   { "type": "SpawnEnemysTeste",
//     "Enemy": ["Oni", "ShieldGuard", null],   null: an empty slot
//     "DistanceFromSpawn": [0, 1, 0] }
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Template.h"

namespace kage {

class SpawnEnemysTeste : public Component {
  KAGE_COMPONENT(SpawnEnemysTeste)

 public:
  // How long a placed enemy stays in the scene, in seconds of game time.
  static constexpr double kEnemyLifetime = 30;

  static void describe(Fields<SpawnEnemysTeste>& f);

  std::vector<TemplateRef> Enemy;
  Vec3 DistanceFromSpawn;

  void onFirstFrame() override;
};

}  // namespace kage
