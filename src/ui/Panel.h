// Panels: a background that groups the widgets under it.
//
//   { "type": "Panel",
//     "color": [0, 0, 0, 0.6],  the background (default opaque white); alpha 0
//                               draws nothing
//     "sprite": "ui/frame",     optional: the background's sprite, tinted
//     "blocksPointer": true }   whether presses on the panel stop there
//                               (default true)
//
// The panel's children are drawn after it, on top. Showing or hiding the
// panel's object shows or hides them all, through the runtime.
//
// A shown panel takes every press inside its rect that no widget above it
// (later in the scene) took, so that buttons and controls under a pause
// menu or a death screen cannot be pressed through it. A panel that only
// groups things over a scene that must stay playable (a tutorial lesson's
// text over the on-screen controls) sets "blocksPointer": false.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

class Panel : public Component, public UiDrawable {
  KAGE_COMPONENT(Panel)
 public:
  static void describe(Fields<Panel>& f);

  Color color;
  std::string sprite;
  bool blocksPointer = true;

  void drawUi(Renderer& r) override;
};

}  // namespace kage
