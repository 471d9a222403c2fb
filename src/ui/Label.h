// Labels: a line (or lines) of text in a widget's rect.
//
//   { "type": "Label",
//     "text": "0m",
//     "color": [1, 1, 1, 1],    default opaque white
//     "size": 32,               the font size in canvas pixels (points on
//                               the 720-pixel-tall canvas; default 24)
//     "alignment": "center",    "left" (default), "center" or "right", within
//                               the rect; lines are centred vertically
//     "bold": false,
//     "wrap": false }           true breaks lines at the rect's width; "\n"
//                               always breaks a line
//
// The text is drawn at the window's own pixel size for crisp glyphs, from a
// texture that is made again only when the text, the size, the face or the
// window's scale changes; colour changes only tint it.
#pragma once

#include <string>
#include <utility>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Render.h"
#include "render/Text.h"

namespace kage {

class Label : public Component, public UiDrawable {
  KAGE_COMPONENT(Label)
 public:
  static constexpr float kDefaultSize = 24;

  static void describe(Fields<Label>& f);

  float size = kDefaultSize;
  TextAlign alignment = TextAlign::Left;
  bool bold = false;
  bool wrap = false;

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }

  // How many times the text's texture was made.
  int textureBuilds() const { return texture_.builds(); }
  // Where the text drew last, in canvas coordinates (empty before the first
  // draw).
  Rect drawnRect() const { return drawn_; }

  void drawUi(Renderer& r) override;

  // Draws the text grown by this factor about its centre (a pop on a
  // change; LabelPop sets it). Only the drawing grows.
  float popScale = 1;

 private:
  std::string text_;
  Color color_;
  TextTexture texture_;
  Rect drawn_;
};

}  // namespace kage
