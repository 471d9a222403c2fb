// LabelPop: a HUD figure that pops when it changes (a coin taken, a metre
// run), so the eye catches the change without reading it.
//
// Beside the Label it watches:
//
//   { "type": "LabelPop",
//     "scale": 1.35,       how much the text grows at the start of a pop
//     "time": 0.25 }       real seconds the pop shrinks back over
//
// The first text the label shows is not a change. Only the drawing grows.
#pragma once

#include <string>

#include "core/Component.h"

namespace kage {

class LabelPop : public Component {
  KAGE_COMPONENT(LabelPop)
 public:
  static void describe(Fields<LabelPop>& f);

  float scale = 1.35f;
  float time = 0.25f;
  // State.
  std::string lastText;
  bool seen = false;
  float left = 0;

  void onFrame() override;
};

}  // namespace kage
