// Widget layout: where a UI object sits on the reference canvas.
//
// The interface is laid out once, on a canvas of 1280x720 canvas pixels
// (x to the right, y down, origin at the top left), and the renderer scales
// that canvas into the window, letterboxed. A `Widget` component is the
// placement of one UI object:
//
//   { "type": "Widget",
//     "anchor": "topRight",     where in the parent's rect it hangs from:
//                               "topLeft", "top", "topRight", "left",
//                               "center", "right", "bottomLeft", "bottom",
//                               "bottomRight", or "stretch" (default "center")
//     "offset": [-20, 20],      canvas pixels from the anchor point to the
//                               pivot, y down (default [0, 0])
//     "size": [160, 60],        width and height (default [0, 0])
//     "pivot": [1, 0] }         optional: the point of the widget's own rect
//                               that sits on the anchor point, as fractions
//                               of its size ([0, 0] top left, [1, 1] bottom
//                               right). By default the anchor's own point,
//                               so a "topRight" widget hangs by its top right
//                               corner and a "center" one by its centre.
//
// The parent's rect is that of the nearest ancestor with a Widget, or the
// whole canvas. A "stretch" widget takes the parent's rect grown by "size"
// (so [-40, -40] leaves a 20-pixel margin all round) and moved by "offset";
// its pivot (the centre by default) is the point of the parent that its
// growth is measured from.
//
// The other UI parts (Label, Image, Panel, Button) draw in and react to
// widgetRect() of their object: its Widget's rect, or, for an object with no
// Widget, the rect of its parent widget (as if stretched with no margin) -
// a button's caption needs no placement of its own.
//
// Rotation and the world position of UI objects are not used.
#pragma once

#include <optional>

#include "core/Component.h"
#include "core/Codec.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };

// The point of a rect an anchor names, as fractions of its size.
Vec2 anchorPoint(Anchor anchor);

// A widget's pivot: unset follows the anchor.
struct Pivot {
  std::optional<Vec2> point;
};

template <>
struct Codec<Pivot> {
  static void load(Pivot& v, const Json& j, const LoadContext& ctx);
  static void save(const Pivot& v, Json& out);
};

class Widget : public Component {
  KAGE_COMPONENT(Widget)
 public:
  static void describe(Fields<Widget>& f);

  Anchor anchor = Anchor::Center;
  Vec2 offset;
  Vec2 size;
  Pivot pivot;

  // The widget's rect on the canvas, from its parents' placement as it
  // stands now.
  Rect rect() const;
};

// The whole reference canvas.
Rect canvasRect();
// Where a UI object draws and takes the pointer (see above).
Rect widgetRect(const Object& object);

}  // namespace kage
