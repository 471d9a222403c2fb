/*
 * Compares the label's text with last frame's and, on a change, restarts a countdown that sets the
 * label's popScale.
 */
#include "ui/LabelPop.h"

#include <algorithm>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "ui/Label.h"

namespace kage {

void LabelPop::describe(Fields<LabelPop>& f) {
  f.field("scale", &LabelPop::scale).field("time", &LabelPop::time).state("left", &LabelPop::left);
}

void LabelPop::onFrame() {
  Label* label = object().get<Label>();
  if (!label) return;
  if (!seen) {
    seen = true;
    lastText = label->text();
  } else if (label->text() != lastText) {
    lastText = label->text();
    left = time;
  }
  left = std::max(0.0f, left - runtime().time().unscaledDelta());
  const float k = time > 0 ? left / time : 0;
  // Squaring makes the shrink fast at first and gentle at the end: scale 1.35 with half the time
  // left gives 1.0875.
  label->popScale = 1 + (scale - 1) * k * k;
}

KAGE_REGISTER(LabelPop)

}  // namespace kage
