/*
 * Draws sprites and plain rects, cut to a fraction from one side; drawImage does this for the
 * Image component and for other widgets. The fraction is clamped on loading, on setting and again
 * when drawing. An Image only picks what to pass on: the animator's frame or its own sprite, and a
 * tint faded when its control is not live.
 */
#include "ui/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "animation/Animator.h"
#include "core/Fields.h"
#include "core/Input.h"
#include "ui/Widget.h"

namespace kage {
namespace {

Rect cut(Rect rect, float fill, FillOrigin origin) {
  Rect shown = rect;
  shown.w = rect.w * fill;
  // The right edge stays put: x 10, width 100 and fill 0.25 give a strip 25 wide from x 85.
  if (origin == FillOrigin::Right) shown.x = rect.x + rect.w - shown.w;
  return shown;
}

}  // namespace

float Fraction::clamp(float v) {
  // Tested apart because std::clamp compares, and a NaN would pass through it unchanged.
  if (std::isnan(v)) return 0;
  return std::clamp(v, 0.0f, 1.0f);
}

void Codec<Fraction>::load(Fraction& v, const Json& j, const LoadContext& ctx) {
  float raw = 0;
  Codec<float>::load(raw, j, ctx);
  v.value = Fraction::clamp(raw);
}

void Codec<Fraction>::save(const Fraction& v, Json& out) { out = v.value; }

void Image::describe(Fields<Image>& f) {
  f.field("sprite", &Image::sprite)
      .field("color", &Image::color_)
      .field("fillAmount", &Image::fill_)
      .field("fillOrigin", &Image::fillOrigin, {{"left", FillOrigin::Left}, {"right", FillOrigin::Right}});
}

Rect Image::filledRect(Rect rect) const { return cut(rect, fillAmount(), fillOrigin); }

const std::string& Image::shownSprite() const {
  if (const Animator* a = object().get<Animator>()) {
    const std::string& frame = a->currentFrame();
    if (!frame.empty()) return frame;
  }
  return sprite;
}

void Image::drawUi(Renderer& r) {
  Color tint = color_;
  if (const auto* control = object().get<OnScreenControl>(); control && !control->live())
    tint.a *= OnScreenControl::kDeadAlpha;
  drawImage(r, shownSprite(), widgetRect(object()), tint, fillAmount(), fillOrigin);
}

void drawImage(Renderer& r, std::string_view sprite, Rect rect, Color tint, float fill, FillOrigin origin) {
  fill = Fraction::clamp(fill);
  // Leaves before the sprite is asked for when nothing could be seen.
  if (fill <= 0 || rect.w <= 0 || rect.h <= 0 || tint.a <= 0) return;
  const Rect shown = cut(rect, fill, origin);
  if (sprite.empty()) {
    r.fillRect(shown, tint);
    return;
  }
  // The sprite is made at the size it covers in the window, so it stays
  // sharp. A sprite that cannot be read shows as a block of its tint.
  SDL_Texture* texture = r.spriteFor(sprite, rect);
  if (!texture) {
    r.fillRect(shown, tint);
    return;
  }
  if (fill >= 1) {
    r.drawTexture(texture, rect, tint);
    return;
  }
  r.drawTextureSlice(texture, shown, fill, origin == FillOrigin::Right, tint);
}

KAGE_REGISTER(Image)

}  // namespace kage
