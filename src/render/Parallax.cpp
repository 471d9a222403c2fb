/*
 * Notes where the layer and the main view stand on the first frame, then recomputes x from those
 * fixed starting points on later frames, so rounding errors do not pile up.
 */
#include "render/Parallax.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "core/View.h"

namespace kage {

void ParallaxLayer::describe(Fields<ParallaxLayer>& f) {
  f.field("factor", &ParallaxLayer::factor)
      .state("startX", &ParallaxLayer::startX)
      .state("viewStartX", &ParallaxLayer::viewStartX);
}

void ParallaxLayer::onFirstFrame() {
  startX = object().position().x;
  if (const View* v = View::main(runtime())) viewStartX = v->object().position().x;
}

void ParallaxLayer::onFrame() {
  const View* v = View::main(runtime());
  if (!v) return;
  // y and z pass through unchanged.
  Vec3 at = object().position();
  at.x = xFor(v->object().position().x);
  object().setPosition(at);
}

KAGE_REGISTER(ParallaxLayer)

}  // namespace kage
