#include "ui/Label.h"

#include <algorithm>
#include <cmath>

#include "core/Fields.h"
#include "ui/Widget.h"

namespace kage {

void Label::describe(Fields<Label>& f) {
  f.field("text", &Label::text_)
      .field("color", &Label::color_)
      .field("size", &Label::size)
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

  const float w = static_cast<float>(texture_.width()) / scale;
  const float h = static_cast<float>(texture_.height()) / scale;
  float x = rect.x;
  if (alignment == TextAlign::Center) x = rect.x + (rect.w - w) / 2;
  if (alignment == TextAlign::Right) x = rect.x + rect.w - w;
  float y = rect.y + (rect.h - h) / 2;
  // Glyphs drawn one to one on whole window pixels stay sharp.
  const Vec2 offset = canvas.offset();
  x = (std::round(offset.x + x * scale) - offset.x) / scale;
  y = (std::round(offset.y + y * scale) - offset.y) / scale;
  drawn_ = Rect{x, y, w, h};
  if (popScale != 1 && popScale > 0) {
    const Vec2 c = drawn_.centre();
    r.drawTexture(texture, {c.x - w * popScale / 2, c.y - h * popScale / 2, w * popScale, h * popScale}, color_);
    return;
  }
  r.drawTexture(texture, drawn_, color_);
}

KAGE_REGISTER(Label)

}  // namespace kage
