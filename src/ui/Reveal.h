// RevealDelay: a panel that is shown at once but shows itself a moment
// later, fading in, so that what happened underneath (a death) is seen
// first. Only the drawing waits: the panel and its buttons are shown, and
// work, from the moment they are.
//
//   { "type": "RevealDelay",
//     "delay": 0.5,          real seconds after being shown before it shows
//     "fade": 0.25,          real seconds of fading in after that
//     "follow": "Canvas/MyMenuDeath" }
//                            optional: fade exactly as that panel's own
//                            RevealDelay while that panel is shown, and show
//                            at once otherwise (the backdrop shared by the
//                            death screen and the pause menu)
//
// Real time, so a slowed or stopped game does not hold the panel back.
#pragma once

#include "core/Component.h"
#include "core/Ref.h"
#include "render/Render.h"

namespace kage {

class RevealDelay : public Component, public UiOpacity {
  KAGE_COMPONENT(RevealDelay)
 public:
  static void describe(Fields<RevealDelay>& f);

  float delay = 0.5f;
  float fade = 0.25f;
  ObjectRef follow;
  // State: real seconds since the object was last shown.
  float shownFor = 0;

  void onCreate() override { shownFor = 0; }
  void onShow() override { shownFor = 0; }
  void onFrame() override;
  float opacity() const override;
};

}  // namespace kage
