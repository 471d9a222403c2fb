// Layer render/: camera, sprites, particles, text, screenshots; the only
// layer (with audio/ and app/) that includes SDL. Uses core/ and animation/.
//
// Drawing: the reference canvas, the renderer every drawing part goes
// through, and the frame's render pass.
//
// The interface is laid out on a 1280x720 canvas (x right, y down, origin
// top left, in canvas pixels). The canvas is scaled uniformly into the
// window and centred, with black bars on the sides that do not fit
// (letterbox). The world is drawn through the main Camera (Camera.h): x
// right, y up, canvas height / camera height pixels per world unit, then the
// same canvas transform.
//
// One render function, renderFrame(), draws a frame on any SDL_Renderer: the
// window's and the software renderer of a screenshot alike. Its order:
//
//   1. clear to black, then the camera's background over the canvas
//   2. world sprites, sorted by sortingOrder, then z (lower z in front, so
//      higher z first), then scene order
//   3. particles
//   4. the UI pass: drawUi() of every shown component that is a
//      UiDrawable, in scene order (parents before children), faded by the
//      UiOpacity components of the object and its parents
//   5. the particle bursts marked "aboveInterface"
//
// Every call here takes canvas coordinates; the renderer maps them to pixels.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/Math.h"
#include "render/Text.h"

// SDL's types, only pointed at here: Render.cpp has SDL itself.
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace kage {

class Runtime;
class SpriteRenderer;
class ParticleBurst;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // Half-open: the left and top edges are inside, the right and bottom not.
  bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  Vec2 centre() const { return {x + w / 2, y + h / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The 16:9 reference canvas scaled into a window of some pixel size.
class Canvas {
 public:
  static constexpr float kWidth = 1280, kHeight = 720;

  Canvas() { resize(static_cast<int>(kWidth), static_cast<int>(kHeight)); }
  Canvas(int windowWidth, int windowHeight) { resize(windowWidth, windowHeight); }

  void resize(int windowWidth, int windowHeight);
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }
  // Window pixels per canvas pixel.
  float scale() const { return scale_; }
  // Where the canvas's top-left corner lands, in window pixels.
  Vec2 offset() const { return offset_; }

  Vec2 toCanvas(Vec2 windowPixel) const;
  Vec2 toWindow(Vec2 canvasPoint) const;
  Rect toWindow(Rect canvasRect) const;
  // The canvas itself, in window pixels (inside the bars).
  Rect viewport() const { return toWindow(Rect{0, 0, kWidth, kHeight}); }

 private:
  int windowWidth_ = 0, windowHeight_ = 0;
  float scale_ = 1;
  Vec2 offset_;
};

// Draws on one SDL_Renderer through a Canvas. Owns the sprite textures it
// made; it does not own the SDL_Renderer.
class Renderer {
 public:
  // Sprites are read from spritesDir/NAME.svg.
  Renderer(SDL_Renderer* sdl, std::filesystem::path spritesDir);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The renderer drawing this frame (set inside renderFrame()); nullptr
  // outside a render pass, and in headless runs that take no screenshot.
  static Renderer* current();

  SDL_Renderer* sdl() const { return sdl_; }
  const Canvas& canvas() const { return canvas_; }
  // Matches the canvas to the renderer's output size; renderFrame() does it
  // at the start of every frame.
  void fitOutput();

  // assets/sprites/NAME.svg rasterised at that pixel size, made once per
  // name and size and kept. nullptr when the file is missing or unreadable
  // (logged once per name).
  SDL_Texture* sprite(std::string_view name, int pixelWidth, int pixelHeight);
  // The sprite at the pixel size a canvas rect shows at in the window.
  SDL_Texture* spriteFor(std::string_view name, Rect canvasRect);
  // Textures made so far (for tests).
  std::size_t spritesMade() const { return spriteCount_; }

  void fillRect(Rect canvasRect, Color color);
  void strokeRect(Rect canvasRect, Color color, float thickness = 1);
  void fillCircle(Vec2 canvasCentre, float radius, Color color);
  // Draws a texture into a canvas rect. The tint multiplies its colours and
  // alpha. fillAmount (0..1) keeps the left part of the texture, as a bar
  // that empties toward the left. The angle turns it clockwise on screen,
  // about the rect's centre. A null texture draws the rect in the tint, so
  // an image without a sprite still shows as a coloured block.
  void drawTexture(SDL_Texture* t, Rect canvasRect, Color tint = {}, float fillAmount = 1,
                   bool flipX = false, float angleDegrees = 0, bool flipY = false);

  // Draws the share `fill` (0..1) of a texture's width, its left part or
  // its right part, into a canvas rect, tinted.
  void drawTextureSlice(SDL_Texture* t, Rect canvasRect, float fill, bool fromRight, Color tint);

  // Restricts drawing to a canvas rect (intersected with the one in force)
  // until the matching popClip().
  void pushClip(Rect canvasRect);
  void popClip();

  // Frees every sprite texture (before the SDL_Renderer goes).
  void releaseSprites();

 private:
  friend void renderFrame(Runtime& runtime, Renderer& renderer);
  struct Svg {
    bool ok = false;
    std::string text;
    int width = 0, height = 0;  // its own size, in pixels
  };
  struct SpriteItem {
    const SpriteRenderer* sprite;
    int order;
    float z;
    std::size_t index;
  };
  const Svg& svg(std::string_view name);
  void applyClip();

  SDL_Renderer* sdl_;
  std::filesystem::path spritesDir_;
  Canvas canvas_;
  // Sprites by name and pixel size, looked up by a view of the name so that
  // a warm frame makes no strings.
  using SpriteKey = std::tuple<std::string, int, int>;
  using SpriteView = std::tuple<std::string_view, int, int>;
  struct SpriteOrder {
    using is_transparent = void;
    static SpriteView view(const SpriteKey& k) { return {std::get<0>(k), std::get<1>(k), std::get<2>(k)}; }
    static const SpriteView& view(const SpriteView& v) { return v; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return view(a) < view(b); }
  };
  std::map<SpriteKey, SDL_Texture*, SpriteOrder> sprites_;
  std::map<std::string, Svg, std::less<>> svgs_;
  std::vector<Rect> clips_;  // window pixels
  std::vector<SpriteItem> items_;   // the frame's sprites, kept to spare allocations
  std::vector<const ParticleBurst*> bursts_;
  std::vector<SDL_Vertex> vertices_;
  std::size_t spriteCount_ = 0;
  float opacity_ = 1;  // multiplies every alpha drawn (the UI pass sets it)
};

// Where a block of text of `size` (canvas pixels) sits in a box: aligned
// across it, centred down it, on whole window pixels, where glyphs drawn one
// to one stay sharp.
Rect placeText(const Canvas& canvas, Rect box, Vec2 size, TextAlign align);

// UI components implement this; after the world pass the renderer calls
// drawUi on every shown component that is a UiDrawable, in scene order.
class UiDrawable {
 public:
  virtual ~UiDrawable() = default;
  virtual void drawUi(Renderer& r) = 0;
};

// A component that fades the interface of its object and of the object's
// children: the UI pass multiplies every alpha they draw by opacity(); at 0
// they are not drawn (they still take the pointer: only the drawing fades).
class UiOpacity {
 public:
  virtual ~UiOpacity() = default;
  virtual float opacity() const = 0;
};

// The world-to-canvas mapping of a camera view: pixels per world unit and
// the world point at the canvas centre.
struct WorldView {
  Vec2 centre;
  float pixelsPerUnit = 72;
  Vec2 toCanvas(Vec2 world) const {
    return {Canvas::kWidth / 2 + (world.x - centre.x) * pixelsPerUnit,
            Canvas::kHeight / 2 - (world.y - centre.y) * pixelsPerUnit};
  }
};

// The view of the main camera (the first shown Camera), or a default view
// centred on the origin when there is none.
WorldView mainView(const Runtime& runtime);

// Draws the runtime's current scene on the renderer (steps 1-4 above). The
// caller presents or reads back the pixels.
void renderFrame(Runtime& runtime, Renderer& renderer);

}  // namespace kage
