/*
 * Draws a disc centred on the widget while the OnScreenControl on the same object is both down and
 * live.
 */
#include "ui/ControlPress.h"

#include <algorithm>

#include "core/Fields.h"
#include "core/Input.h"
#include "ui/Widget.h"

namespace kage {

void ControlPress::describe(Fields<ControlPress>& f) {
  f.field("color", &ControlPress::color).field("inset", &ControlPress::inset);
}

void ControlPress::drawUi(Renderer& r) {
  const OnScreenControl* control = object().get<OnScreenControl>();
  if (!control || !control->down() || !control->live()) return;
  const Rect rect = widgetRect(object());
  // Half the shorter side less the inset: 100 by 80 with inset 6 gives 34.
  const float radius = std::min(rect.w, rect.h) / 2 - inset;
  r.fillCircle(rect.centre(), radius, color);
}

KAGE_REGISTER(ControlPress)

}  // namespace kage
