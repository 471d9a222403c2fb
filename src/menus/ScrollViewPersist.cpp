/*
 * Keeps one registered copy together with the name of its scene, and compares that name with the
 * active scene on each frame to decide when to leave.
 */
#include "menus/ScrollViewPersist.h"

#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "game/KeptSingleton.h"

namespace kage {

void ScrollViewPersist::describe(Fields<ScrollViewPersist>& f) {
  f.state("homeScene", &ScrollViewPersist::homeScene_)
      .state("registered", [](const ScrollViewPersist& s) { return Json(instance == &s); });
}

ScrollViewPersist::~ScrollViewPersist() { forgetCopy(instance, this); }

void ScrollViewPersist::onCreate() {
  if (keepFirstCopy(instance, *this)) homeScene_ = runtime().sceneName();
}

void ScrollViewPersist::onFrame() {
  if (instance != this || runtime().sceneName() == homeScene_) return;
  // Given up before the removal, so the registration is already free for a new copy.
  forgetCopy(instance, this);
  runtime().remove(object());
}

void ScrollViewPersist::onRemove() { forgetCopy(instance, this); }

KAGE_REGISTER(ScrollViewPersist)

}  // namespace kage
