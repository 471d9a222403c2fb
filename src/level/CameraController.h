// CameraController: moves its own object (the main camera) right by exactly
// the player's horizontal travel every frame, so the view keeps the offset
// to the runner that the scene starts with and never follows a jump. Once
// the player is gone (death) the camera, and whatever rides on it, stays
// where it is.
//
// On the camera object, beside the Camera component that renders the view:
//
//   { "type": "CameraController" }
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace kage {

class Player;

class CameraController : public Component {
  KAGE_COMPONENT(CameraController)

 public:
  static void describe(Fields<CameraController>& f);

  // The first shown Player of the scene, taken on the first frame.
  Ref<Player> thePlayer;
  // The player's position at the previous frame.
  Vec3 LastPlayerPosition;
  // The player's horizontal travel since the previous frame.
  float DistanceToMove = 0;

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kage
