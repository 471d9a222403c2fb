#include "render/Sprite.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "animation/Animator.h"
#include "core/Fields.h"

namespace kage {

void SpriteRenderer::describe(Fields<SpriteRenderer>& f) {
  f.field("sprite", &SpriteRenderer::sprite)
      .field("size", &SpriteRenderer::size, fit::kSize)
      .field("sortingOrder", &SpriteRenderer::sortingOrder)
      .field("tint", &SpriteRenderer::tint)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("repeatX", &SpriteRenderer::repeatX)
      .state("shown", [](const SpriteRenderer& s) { return Json(s.shownSprite()); });
}

const std::string& SpriteRenderer::shownSprite() const {
  if (const Animator* a = object().get<Animator>()) {
    const std::string& frame = a->currentFrame();
    if (!frame.empty()) return frame;
  }
  return sprite;
}

Rect SpriteRenderer::canvasRect(const WorldView& view) const {
  const Vec2 c = view.toCanvas(object().position().xy());
  const float w = std::abs(size.x) * view.pixelsPerUnit;
  const float h = std::abs(size.y) * view.pixelsPerUnit;
  return {c.x - w / 2, c.y - h / 2, w, h};
}

void SpriteRenderer::draw(Renderer& r, const WorldView& view) const {
  const std::string& name = shownSprite();
  if (name.empty() || tint.a <= 0) return;
  const Rect rect = canvasRect(view);
  if (rect.w <= 0 || rect.h <= 0) return;
  if (repeatX) {
    // The copy that covers the canvas's left edge, then copies to the right
    // until the canvas is covered; turned backdrops are not a thing.
    if (rect.y + rect.h < 0 || rect.y > Canvas::kHeight) return;
    SDL_Texture* t = r.spriteFor(name, rect);
    if (!t) return;
    Rect copy = rect;
    copy.x -= std::ceil((rect.x) / rect.w) * rect.w;
    for (; copy.x < Canvas::kWidth; copy.x += rect.w) r.drawTexture(t, copy, tint, 1, flipX, 0, flipY);
    return;
  }
  // Off the canvas, even turned: not worth a texture. The half diagonal
  // bounds the sprite whatever its rotation.
  const float reach = std::sqrt(rect.w * rect.w + rect.h * rect.h) / 2;
  const Vec2 c = rect.centre();
  if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > Canvas::kWidth || c.y - reach > Canvas::kHeight) return;
  SDL_Texture* t = r.spriteFor(name, rect);
  if (!t) return;
  // The world turns counter-clockwise with y up; the screen's y points down.
  r.drawTexture(t, rect, tint, 1, flipX, -object().rotation(), flipY);
}

KAGE_REGISTER(SpriteRenderer)

}  // namespace kage
