#include "ui/Label.h"

#include <algorithm>
#include <cmath>

#include "core/Fields.h"
#include "ui/Widget.h"

namespace kage {

void Label::describe(Fields<Label>& f) {
  f.field("text", &Label::text_)
      .field("color", &Label::color_)
      .field("size", &Label::size, fit::kSize)
      .field("alignment", &Label::alignment,
             {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}})
      .field("bold", &Label::bold)
      .field("wrap", &Label::wrap);
}

void Label::drawUi(Renderer& r) {
  if (text_.empty() || color_.a <= 0 || size <= 0) return;
  const Canvas& canvas = r.canvas();
  const float scale = canvas.scale();
  if (!(scale > 0)) return;
  const Rect rect = widgetRect(object());

  TextStyle style;
  style.pixelSize = std::max(1, static_cast<int>(std::lround(size * scale)));
  style.bold = bold;
  // A rect with no width has nothing to wrap at.
  style.wrapWidth = wrap && rect.w > 0 ? std::max(1, static_cast<int>(std::lround(rect.w * scale))) : 0;
  // Lines align within the block only when there are several; a single line
  // is placed whole below, and need not be made again when it moves.
  const bool lines = wrap || text_.find('\n') != std::string::npos;
  style.align = lines ? alignment : TextAlign::Left;
  SDL_Texture* texture = texture_.get(r.sdl(), text_, style);
  if (!texture) return;

  const Vec2 drawnSize{static_cast<float>(texture_.width()) / scale, static_cast<float>(texture_.height()) / scale};
  drawn_ = placeText(canvas, rect, drawnSize, alignment);
  if (popScale != 1 && popScale > 0) {
    const Vec2 c = drawn_.centre();
    const float w = drawn_.w * popScale, h = drawn_.h * popScale;
    r.drawTexture(texture, {c.x - w / 2, c.y - h / 2, w, h}, color_);
    return;
  }
  r.drawTexture(texture, drawn_, color_);
}

KAGE_REGISTER(Label)

}  // namespace kage
