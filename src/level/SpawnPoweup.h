// SpawnPoweup: a power-up spawn point on a map block. On its first frame
// (right after its block is created) it places one pickup drawn at random
// from PowerUp at its own position, but only while the player has no
// power-up running (TempoPowerup of the player's PlayerPowerup is 0) and no
// pickup, an object tagged "Powerup", lies anywhere in the scene. So at most
// one pickup exists at a time and none appears during a power-up; there is
// no other chance involved. The pickup is a scene object of its own that
// outlives the block; untaken, it is removed 15 seconds after it was placed.
//
//   { "type": "SpawnPoweup",
//     "PowerUp": ["DoubleJumpPickup", "MagnetPickup", "ShieldPickup"] }
//
// Each template's root is tagged "Powerup". With no "Player" in the scene
// (the runner is dead) nothing is placed.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class PlayerPowerup;

class SpawnPoweup : public Component {
  KAGE_COMPONENT(SpawnPoweup)

 public:
  // How long an untaken pickup stays in the scene, in seconds of game time.
  static constexpr double kPickupLifetime = 15;

  static void describe(Fields<SpawnPoweup>& f);

  std::vector<TemplateRef> PowerUp;

  void onFirstFrame() override;

 private:
  // The player's power-up state, taken on the first frame.
  Ref<PlayerPowerup> playerPowerup;
};

}  // namespace kage
