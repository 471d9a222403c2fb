// PlatformeDestroyer: on every map block. Once the block lies left of the
// scene object "PlatformerDestructionPoint" (strictly), the block goes, with
// everything built into it, at the end of the frame. Objects its spawn
// points created are separate and expire on their own timers.
//
// The point should ride with the view (a child of the camera, beyond the
// left edge), so that only the blocks around the view stay alive however
// long the run lasts. Without the point blocks are never removed.
//
//   { "type": "PlatformeDestroyer" }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class PlatformeDestroyer : public Component {
  KAGE_COMPONENT(PlatformeDestroyer)

 public:
  static void describe(Fields<PlatformeDestroyer>& f);

  // Looked up by name on the first frame.
  ObjectRef PlatformerDestructionPoint;

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kage
