// Sprites in the world: an SVG picture drawn at its object's place.
//
//   { "type": "SpriteRenderer",
//     "sprite": "crate",          assets/sprites/crate.svg ("ninja/run1" is
//                                 assets/sprites/ninja/run1.svg)
//     "size": [1, 1],             world units, centred on the object
//     "sortingOrder": 0,          higher draws in front
//     "tint": [1, 1, 1, 1],       multiplies the picture's colours
//     "flipX": false, "flipY": false,
//     "repeatX": false }          true: the picture repeats side by side,
//                                 every size.x, across the whole canvas
//                                 (backdrops that never run out)
//
// Drawn while its object is shown, turned by the object's rotation
// (degrees, counter-clockwise, as the world's y points up). When the object
// has an Animator, the animator's current frame is the sprite shown; the
// "sprite" field is what shows while the animator has no frame.
//
// Draw order: sortingOrder, then z (higher z is farther: drawn first), then
// scene order.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

class SpriteRenderer : public Component {
  KAGE_COMPONENT(SpriteRenderer)
 public:
  static void describe(Fields<SpriteRenderer>& f);

  std::string sprite;
  Vec2 size{1, 1};
  int sortingOrder = 0;
  Color tint;
  bool flipX = false;
  bool flipY = false;
  bool repeatX = false;

  // The sprite name shown now: the animator's frame, or "sprite".
  const std::string& shownSprite() const;
  // Where it lands on the canvas through a view (before rotation).
  Rect canvasRect(const WorldView& view) const;
  void draw(Renderer& r, const WorldView& view) const;
};

}  // namespace kage
