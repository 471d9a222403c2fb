#include "render/Camera.h"

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {

void Camera::describe(Fields<Camera>& f) { f.field("height", &Camera::height, fit::kSize).field("background", &Camera::background); }

Camera* Camera::main(const Runtime& runtime) { return runtime.findComponent<Camera>(); }

WorldView Camera::view() const {
  WorldView v;
  v.centre = object().position().xy();
  // A zero height would divide by zero and a negative one would turn the
  // world upside down; neither is a view anyone meant.
  const float h = height > 0 ? height : kDefaultHeight;
  v.pixelsPerUnit = Canvas::kHeight / h;
  return v;
}

Vec2 Camera::canvasToWorld(Vec2 p) const {
  const WorldView v = view();
  return {v.centre.x + (p.x - Canvas::kWidth / 2) / v.pixelsPerUnit,
          v.centre.y - (p.y - Canvas::kHeight / 2) / v.pixelsPerUnit};
}

WorldView mainView(const Runtime& runtime) {
  if (const Camera* c = Camera::main(runtime)) return c->view();
  WorldView v;
  v.pixelsPerUnit = Canvas::kHeight / Camera::kDefaultHeight;
  return v;
}

KAGE_REGISTER(Camera)

}  // namespace kage
