// Parallax: a backdrop layer that slides by its own share of the camera's
// travel, so far things (sky, moon, mountains) crawl and near things (the
// bamboo in front of the runner) rush past.
//
//   { "type": "ParallaxLayer",
//     "factor": 0.2 }     0: stays put on the screen (infinitely far);
//                         1: moves with the world; above 1: a foreground
//                         nearer than the course
//
// The layer keeps where the scene placed it while the main view stands where
// it stood on the layer's first frame. After that, for a view moved by d,
// the layer's world x is its first x + (1 - factor) * d: on the screen it
// moves by -factor * d. Only x follows; a backdrop does not bob with jumps.
// Put the layer after the camera in scene order (a child of the camera
// object is) so it reads the view where this frame leaves it. Give its
// SpriteRenderer "repeatX" to make a strip that never runs out.
#pragma once

#include "core/Component.h"
#include "core/Math.h"

namespace kage {

class ParallaxLayer : public Component {
  KAGE_COMPONENT(ParallaxLayer)
 public:
  static void describe(Fields<ParallaxLayer>& f);

  float factor = 1;
  // State: the layer's and the view's world x on the layer's first frame.
  float startX = 0;
  float viewStartX = 0;

  void onFirstFrame() override;
  void onFrame() override;

  // Where the layer stands for a view at viewX.
  float xFor(float viewX) const { return startX + (1 - factor) * (viewX - viewStartX); }
};

}  // namespace kage
