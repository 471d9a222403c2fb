// Helpers of the sandbox scene (assets/scenes/sandbox.json), the scene that
// shows every facility at work: `kage --scene sandbox`.
//
//   { "type": "FillDrain",
//     "seconds": 5,        game time from full to empty
//     "loop": true }       refills when empty
//
// FillDrain empties the Image on its object, as a power-up's timer bar does.
#pragma once

#include "core/Component.h"

namespace kage {

class FillDrain : public Component {
  KAGE_COMPONENT(FillDrain)
 public:
  static void describe(Fields<FillDrain>& f);

  float seconds = 5;
  bool loop = true;

  void onFrame() override;
};

}  // namespace kage
