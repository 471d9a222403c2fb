#include "core/View.h"

#include "core/Runtime.h"

namespace kage {

// Views are few and asked for every frame (the backdrop follows the view):
// the runtime keeps those in view, so that nobody searches the scene. One
// asked for before any view has been created (a creation step during a
// scene load) is searched for as before.
View* View::main(const Runtime& runtime) {
  const auto& views = runtime.views();
  if (views.empty()) return runtime.findComponent<View>();
  View* first = nullptr;
  for (View* v : views)
    if (!first || v->object().id() < first->object().id()) first = v;
  return first;
}

}  // namespace kage
