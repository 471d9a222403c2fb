// The camera: which part of the world the screen shows.
//
//   { "type": "Camera",
//     "height": 10,                 world units seen from the bottom of the
//                                   canvas to its top (default 10)
//     "background": "#1b2838" }     what shows where nothing is drawn
//
// The view is centred on the camera's object; the first shown Camera of the
// scene is the main one. Moving the object (a follow component, a parent)
// moves the view. The width seen follows from the canvas's 16:9 shape.
#pragma once

#include "core/Component.h"
#include "core/Math.h"
#include "core/View.h"
#include "render/Render.h"

namespace kage {

class Camera : public View {
  KAGE_COMPONENT(Camera)
 public:
  static constexpr float kDefaultHeight = 10;

  static void describe(Fields<Camera>& f);

  float height = kDefaultHeight;
  Color background{0, 0, 0, 1};
  // World units the drawing of the world is moved by this frame (a screen
  // shake). Only the render pass reads it: the view, the camera's position
  // and everything that plays by them stay where they are.
  Vec2 drawOffset;

  // The first shown Camera of the scene, or nullptr.
  static Camera* main(const Runtime& runtime);

  // This camera's view (a height of 0 or less shows the default height).
  WorldView view() const;
  // Canvas pixels and world points through this camera.
  Vec2 worldToCanvas(Vec2 world) const { return view().toCanvas(world); }
  Vec2 canvasToWorld(Vec2 canvasPoint) const;
  // The part of the world the canvas shows.
  float viewWidth() const { return view().pixelsPerUnit > 0 ? Canvas::kWidth / view().pixelsPerUnit : 0; }
};

}  // namespace kage
