/*
 * Works out canvas rects on demand: a widget's rect is placed in that of its nearest ancestor
 * widget, which asks its own ancestor in turn until canvasRect() ends the climb. Nothing is
 * cached, so a changed field or parent counts from the next call. The pivot codec keeps an unset
 * pivot as null, which lets rect() fall back to the anchor's own point.
 */
#include "ui/Widget.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/Fields.h"

namespace kage {
namespace {

Rect parentRect(const Object& object) {
  for (const Object* p = object.parent(); p; p = p->parent())
    if (auto* w = p->get<Widget>()) return w->rect();
  return canvasRect();
}

}  // namespace

Vec2 anchorPoint(Anchor anchor) {
  switch (anchor) {
    case Anchor::TopLeft: return {0, 0};
    case Anchor::Top: return {0.5f, 0};
    case Anchor::TopRight: return {1, 0};
    case Anchor::Left: return {0, 0.5f};
    case Anchor::Center: return {0.5f, 0.5f};
    case Anchor::Right: return {1, 0.5f};
    case Anchor::BottomLeft: return {0, 1};
    case Anchor::Bottom: return {0.5f, 1};
    case Anchor::BottomRight: return {1, 1};
    case Anchor::Stretch: return {0.5f, 0.5f};
  }
  return {0.5f, 0.5f};
}

void Codec<Pivot>::load(Pivot& v, const Json& j, const LoadContext& ctx) {
  if (j.is_null()) {
    v.point.reset();
    return;
  }
  Vec2 p;
  Codec<Vec2>::load(p, j, ctx);
  v.point = p;
}

void Codec<Pivot>::save(const Pivot& v, Json& out) {
  out = [&]() -> Json { return v.point ? toJson(*v.point) : Json(nullptr); }();
}

void Widget::describe(Fields<Widget>& f) {
  f.field("anchor", &Widget::anchor,
          {{"topLeft", Anchor::TopLeft},
           {"top", Anchor::Top},
           {"topRight", Anchor::TopRight},
           {"left", Anchor::Left},
           {"center", Anchor::Center},
           {"right", Anchor::Right},
           {"bottomLeft", Anchor::BottomLeft},
           {"bottom", Anchor::Bottom},
           {"bottomRight", Anchor::BottomRight},
           {"stretch", Anchor::Stretch}})
      .field("offset", &Widget::offset, fit::kPosition)
      .field("size", &Widget::size, fit::kPosition)
      .field("pivot", &Widget::pivot)
      .state("rect", [](const Widget& w) {
        Rect r = w.rect();
        return Json::array({r.x, r.y, r.w, r.h});
      });
}

Rect Widget::rect() const {
  const Rect parent = parentRect(object());
  const bool stretch = anchor == Anchor::Stretch;
  const Vec2 at = anchorPoint(anchor);
  const Vec2 pv = pivot.point.value_or(at);
  // A stretched widget lines its pivot up with the same point of the parent, so that point stays
  // put as the size changes: in a parent 1280 wide, size.x -40 with pivot.x 0 takes all 40 pixels
  // off the right edge.
  const Vec2 from = stretch ? pv : at;
  // Clamped so that a negative size, or a margin larger than the parent, gives an empty rect and
  // not a negative one.
  const float w = std::max(0.0f, stretch ? parent.w + size.x : size.x);
  const float h = std::max(0.0f, stretch ? parent.h + size.y : size.y);
  Rect r;
  // A topRight widget 160 wide with offset.x -20 on the 1280 canvas starts at 1280 - 20 - 160 =
  // 1100.
  r.x = parent.x + from.x * parent.w + offset.x - pv.x * w;
  r.y = parent.y + from.y * parent.h + offset.y - pv.y * h;
  r.w = w;
  r.h = h;
  return r;
}

Rect canvasRect() {
  Rect r;
  r.x = 0;
  r.y = 0;
  r.w = Canvas::kWidth;
  r.h = Canvas::kHeight;
  return r;
}

Rect widgetRect(const Object& object) {
  if (auto* w = object.get<Widget>()) return w->rect();
  return parentRect(object);
}

KAGE_REGISTER(Widget)

}  // namespace kage
