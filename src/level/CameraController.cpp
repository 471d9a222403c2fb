/*
 * Follows the player by adding up per-frame differences in x, never by copying the position, so
 * the camera's own y and z stay as they are.
 */
#include "level/CameraController.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "run/Player.h"

namespace kage {

void CameraController::describe(Fields<CameraController>& f) {
  f.state("thePlayer", &CameraController::thePlayer)
      .state("LastPlayerPosition", &CameraController::LastPlayerPosition)
      .state("DistanceToMove", &CameraController::DistanceToMove);
}

void CameraController::onFirstFrame() {
  thePlayer = runtime().findComponent<Player>();
  // Without this starting value the first difference would not be the player's real travel, and
  // the camera would lose its starting offset.
  if (const Player* p = thePlayer.get()) LastPlayerPosition = p->object().position();
}

void CameraController::onFrame() {
  const Player* p = thePlayer.get();
  if (!p) return;
  const Vec3 now = p->object().position();
  DistanceToMove = now.x - LastPlayerPosition.x;
  Vec3 at = object().position();
  at.x += DistanceToMove;
  object().setPosition(at);
  // Stored last, after the difference is taken: a player going from x 10 to 10.2 moves the camera
  // by 0.2 once.
  LastPlayerPosition = now;
}

KAGE_REGISTER(CameraController)

}  // namespace kage
