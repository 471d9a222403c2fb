// Text: fonts and strings rendered to textures, with SDL2_ttf.
//
// Two faces, regular and bold. They are the files named by
// assets/fonts.json, { "regular": "fonts/A.ttf", "bold": "fonts/A-Bold.ttf" }
// (paths under assets/, either key may be left out), or else the DejaVu Sans
// faces of the system. A font is opened once per pixel size and kept.
//
// Text is rendered at the pixel size it shows at in the window (a label's
// size on the canvas times the canvas scale), so it stays crisp at any
// window size, and in white: the caller tints it with its colour, so a
// colour change costs nothing.
#pragma once

#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;
struct _TTF_Font;  // SDL2_ttf's own name for its font type
using TTF_Font = _TTF_Font;

namespace kage {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  int pixelSize = 16;
  bool bold = false;
  int wrapWidth = 0;  // pixels; 0 breaks lines only at "\n"
  TextAlign align = TextAlign::Left;  // of the lines within the block
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The font of a face at a pixel size, or nullptr when its file cannot be
// opened (logged once per file).
TTF_Font* fontAt(int pixelSize, bool bold);

// One string rendered on one SDL renderer. The texture is made again only
// when the string, its style or the renderer changes.
class TextTexture {
 public:
  TextTexture();
  ~TextTexture();
  TextTexture(const TextTexture&) = delete;
  TextTexture& operator=(const TextTexture&) = delete;

  // The texture of `text` (white), or nullptr for an empty text or when it
  // cannot be made.
  SDL_Texture* get(SDL_Renderer* renderer, std::string_view text, const TextStyle& style);
  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  // How many times a texture was made.
  int builds() const { return builds_; }
  void release();

 private:
  friend void releaseTextTextures(SDL_Renderer* renderer);
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::string text_;
  TextStyle style_;
  bool made_ = false;  // text_, style_ and renderer_ describe the last attempt
  int width_ = 0;
  int height_ = 0;
  int builds_ = 0;
};

// Frees every text texture made on a renderer. Whoever destroys an SDL
// renderer calls this first, since SDL frees a renderer's textures with it.
void releaseTextTextures(SDL_Renderer* renderer);

}  // namespace kage
