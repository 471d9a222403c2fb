// Images: a sprite, or a plain colour rect, filling its widget's rect.
//
//   { "type": "Image",
//     "sprite": "hud/bar",      optional: without one the image is a plain
//                               rect of its colour
//     "color": [1, 1, 1, 1],    tints the sprite (default opaque white)
//     "fillAmount": 1,          the part shown, from 0 (nothing) to 1 (all);
//                               kept within 0 to 1 however it is set
//     "fillOrigin": "left" }    the side the shown part starts from: "left"
//                               (default) or "right"
//
// When the object has an Animator, the animator's current frame is the
// sprite shown (a screen transition is an image that plays frames); the
// "sprite" field is what shows while the animator has no frame.
//
// A timer bar is an image whose fill amount drains: at 0.5 the left half of
// its rect shows (the right half with "fillOrigin": "right"), and the sprite
// is cut, not squeezed. On the object of an on-screen control that drives
// nothing (renamed "", Input.h) it draws faded. Images do not take the pointer: an icon on a button
// leaves its presses to the button.
#pragma once

#include <string>
#include <string_view>

#include "core/Component.h"
#include "core/Codec.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

enum class FillOrigin { Left, Right };

// A fraction kept within 0 to 1 (a value that is not a number reads 0).
struct Fraction {
  float value = 1;
  static float clamp(float v);
};

template <>
struct Codec<Fraction> {
  static void load(Fraction& v, const Json& j, const LoadContext& ctx);
  static void save(const Fraction& v, Json& out);
};

class Image : public Component, public UiDrawable {
  KAGE_COMPONENT(Image)
 public:
  static void describe(Fields<Image>& f);

  std::string sprite;  // "" for a plain colour rect
  // The sprite drawn now: the animator's frame, or `sprite`.
  const std::string& shownSprite() const;
  FillOrigin fillOrigin = FillOrigin::Left;

  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  float fillAmount() const { return fill_.value; }
  void setFillAmount(float amount) { fill_.value = Fraction::clamp(amount); }

  // The part of `rect` that the fill amount shows.
  Rect filledRect(Rect rect) const;

  void drawUi(Renderer& r) override;

 private:
  Color color_;
  Fraction fill_;
};

// Draws a sprite tinted by `tint` into a canvas rect (a plain rect of that
// colour when `sprite` is ""), showing the part `fill` of it from `origin`.
// Panels and buttons draw their backgrounds with it too.
void drawImage(Renderer& r, std::string_view sprite, Rect rect, Color tint, float fill = 1,
               FillOrigin origin = FillOrigin::Left);

}  // namespace kage
