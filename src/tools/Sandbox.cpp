/*
 * Takes delta / seconds off an Image's fill each frame, then wraps it or lets it run out.
 */
#include "tools/Sandbox.h"

#include "core/Fields.h"
#include "ui/Image.h"
#include "core/Runtime.h"

namespace kage {

void FillDrain::describe(Fields<FillDrain>& f) { f.field("seconds", &FillDrain::seconds, fit::kDuration).field("loop", &FillDrain::loop); }

void FillDrain::onFrame() {
  Image* image = object().get<Image>();
  if (!image || seconds <= 0) return;
  float fill = image->fillAmount() - runtime().time().delta() / seconds;
  // Adding 1 instead of setting 1 keeps the overshoot: -0.02 becomes 0.98, so the cycle does not
  // drift.
  if (fill <= 0 && loop) fill += 1;
  image->setFillAmount(fill);
}

KAGE_REGISTER(FillDrain)

}  // namespace kage
