/*
 * Adds up unscaled frame time since the last show and derives the opacity from it on request, or
 * takes the followed object's opacity instead.
 */
#include "ui/Reveal.h"

#include <algorithm>

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {

void RevealDelay::describe(Fields<RevealDelay>& f) {
  f.field("delay", &RevealDelay::delay)
      .field("fade", &RevealDelay::fade)
      .field("follow", &RevealDelay::follow)
      .state("shownFor", &RevealDelay::shownFor);
}

void RevealDelay::onFrame() { shownFor += runtime().time().unscaledDelta(); }

float RevealDelay::opacity() const {
  if (follow) {
    const Object* o = follow.get();
    const RevealDelay* leader = o && o->active() ? o->get<RevealDelay>() : nullptr;
    return leader && leader != this ? leader->opacity() : 1;
  }
  if (shownFor < delay) return 0;
  // With the defaults, 0.625 seconds after showing gives (0.625 - 0.5) / 0.25 = 0.5; a fade of 0
  // skips the division.
  return fade > 0 ? std::min(1.0f, (shownFor - delay) / fade) : 1;
}

KAGE_REGISTER(RevealDelay)

}  // namespace kage
