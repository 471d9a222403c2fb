// ControlPress: the pressed look of an on-screen control. While a finger
// holds the control, a light disc is drawn over its picture, so a player
// sees the touch took.
//
// After the control's Image, beside its OnScreenControl:
//
//   { "type": "ControlPress", "color": [1, 1, 1, 0.35], "inset": 6 }
//                               the disc's colour, and how far inside the
//                               widget's edge it stays (canvas pixels)
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

class ControlPress : public Component, public UiDrawable {
  KAGE_COMPONENT(ControlPress)
 public:
  static void describe(Fields<ControlPress>& f);

  Color color{1, 1, 1, 0.35f};
  float inset = 6;

  void drawUi(Renderer& r) override;
};

}  // namespace kage
