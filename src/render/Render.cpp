#include "render/Render.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>

#include <SDL_image.h>

#include "render/Camera.h"
#include "core/DataFile.h"
#include "core/Log.h"
#include "render/Particles.h"
#include "core/Runtime.h"
#include "render/Sprite.h"

namespace kage {
namespace {

// The largest side a sprite texture is made with. GPU renderers refuse
// bigger textures; a sprite larger than this on screen is drawn scaled up.
constexpr int kMaxSpriteSide = 4096;
// Far more than any sprite's SVG text; a larger file is not one.
constexpr std::size_t kMaxSpriteBytes = std::size_t{8} << 20;
// Segments of a circle per window pixel of radius, and the bounds.
constexpr float kCircleSegmentsPerPixel = 0.5f;
constexpr int kMinCircleSegments = 8;
constexpr int kMaxCircleSegments = 64;

Renderer* g_current = nullptr;

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color sdlColor(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// A sprite name is a path under the sprites folder; nothing in scene data
// should reach outside it.
bool safeSpriteName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  const std::filesystem::path p{std::string(name)};
  for (const auto& part : p)
    if (part == "..") return false;
  return !p.has_root_name();
}

// Makes the current renderer known for the length of a render pass, and
// restores the one before (a screenshot taken inside a window's frame).
class RenderScope {
 public:
  explicit RenderScope(Renderer& r) : previous_(g_current) { g_current = &r; }
  ~RenderScope() { g_current = previous_; }
  RenderScope(const RenderScope&) = delete;
  RenderScope& operator=(const RenderScope&) = delete;

 private:
  Renderer* previous_;
};

}  // namespace

// ---- Canvas ---------------------------------------------------------------

void Canvas::resize(int windowWidth, int windowHeight) {
  windowWidth_ = std::max(0, windowWidth);
  windowHeight_ = std::max(0, windowHeight);
  const float w = static_cast<float>(windowWidth_), h = static_cast<float>(windowHeight_);
  scale_ = std::min(w / kWidth, h / kHeight);
  offset_ = {(w - kWidth * scale_) / 2, (h - kHeight * scale_) / 2};
}

Vec2 Canvas::toCanvas(Vec2 p) const {
  // A window with no area (minimised) shows no canvas: nothing is under any
  // point of it.
  if (scale_ <= 0) return {-1, -1};
  return {(p.x - offset_.x) / scale_, (p.y - offset_.y) / scale_};
}

Vec2 Canvas::toWindow(Vec2 p) const { return {offset_.x + p.x * scale_, offset_.y + p.y * scale_}; }

Rect Canvas::toWindow(Rect r) const {
  const Vec2 at = toWindow(Vec2{r.x, r.y});
  return {at.x, at.y, r.w * scale_, r.h * scale_};
}

// ---- Renderer -------------------------------------------------------------

Renderer::Renderer(SDL_Renderer* sdl, std::filesystem::path spritesDir)
    : sdl_(sdl), spritesDir_(std::move(spritesDir)) {
  fitOutput();
}

Renderer::~Renderer() {
  if (g_current == this) g_current = nullptr;
  releaseSprites();
}

Renderer* Renderer::current() { return g_current; }

void Renderer::fitOutput() {
  int w = 0, h = 0;
  if (!sdl_ || SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) return;
  if (w == canvas_.windowWidth() && h == canvas_.windowHeight()) return;
  canvas_.resize(w, h);
  // Sprites are made at the size they show at; after a resize the old sizes
  // would only pile up.
  releaseSprites();
}

void Renderer::releaseSprites() {
  for (auto& [key, texture] : sprites_)
    if (texture) SDL_DestroyTexture(texture);
  sprites_.clear();
}

namespace {

// A sprite's text; nothing when there is no such file or it cannot be read
// (a folder, a FIFO, a file far larger than any sprite), which is logged.
std::optional<std::string> readSprite(const std::filesystem::path& file) {
  try {
    return readRegularFile(file, kMaxSpriteBytes);
  } catch (const DataError& e) {
    Log::warning("Sprite: " + file.string() + " " + e.what());
    return std::nullopt;
  }
}

}  // namespace

const Renderer::Svg& Renderer::svg(std::string_view name) {
  if (auto it = svgs_.find(name); it != svgs_.end()) return it->second;
  Svg s;
  const std::filesystem::path file = spritesDir_ / (std::string(name) + ".svg");
  if (!safeSpriteName(name)) {
    Log::warning("Sprite: " + std::string(name) + " is not a sprite name");
  } else if (std::optional<std::string> text = readSprite(file)) {
    s.text = std::move(*text);
    // Read at its own size once, to know its shape.
    // SDL_image leaks a little on a file that is no SVG at all; such a file
    // does not get that far.
    const bool looksLikeSvg = s.text.find("<svg") != std::string::npos;
    SDL_RWops* rw = looksLikeSvg ? SDL_RWFromConstMem(s.text.data(), static_cast<int>(s.text.size())) : nullptr;
    if (SDL_Surface* own = rw ? IMG_LoadSVG_RW(rw) : nullptr) {
      s.width = own->w;
      s.height = own->h;
      s.ok = s.width > 0 && s.height > 0;
      SDL_FreeSurface(own);
    }
    if (rw) SDL_RWclose(rw);
    if (!s.ok) Log::warning("Sprite: " + file.string() + " is not a readable SVG");
  } else {
    Log::warning("Sprite: " + std::string(name) + " not found (" + file.string() + ")");
  }
  return svgs_.emplace(std::string(name), std::move(s)).first->second;
}

SDL_Texture* Renderer::sprite(std::string_view name, int pixelWidth, int pixelHeight) {
  if (!sdl_) return nullptr;
  const int pw = std::clamp(pixelWidth, 1, kMaxSpriteSide);
  const int ph = std::clamp(pixelHeight, 1, kMaxSpriteSide);
  // Looked up by view: a warm frame makes no strings.
  if (auto it = sprites_.find(SpriteView(name, pw, ph)); it != sprites_.end()) return it->second;

  SDL_Texture* texture = nullptr;
  const Svg& s = svg(name);
  if (s.ok) {
    // The rasteriser keeps the picture's shape and fits it inside the size
    // asked; asking for the larger of the two scales covers both sides, so
    // a sprite stretched to another shape is still sharp along both.
    const float scale = std::max(static_cast<float>(pw) / static_cast<float>(s.width),
                                 static_cast<float>(ph) / static_cast<float>(s.height));
    float rw = std::ceil(static_cast<float>(s.width) * scale - 0.01f);
    float rh = std::ceil(static_cast<float>(s.height) * scale - 0.01f);
    const float over = std::max(rw, rh) / static_cast<float>(kMaxSpriteSide);
    if (over > 1) {
      rw = std::floor(rw / over);
      rh = std::floor(rh / over);
    }
    SDL_RWops* rwops = SDL_RWFromConstMem(s.text.data(), static_cast<int>(s.text.size()));
    SDL_Surface* surface =
        rwops ? IMG_LoadSizedSVG_RW(rwops, std::max(1, static_cast<int>(rw)), std::max(1, static_cast<int>(rh)))
              : nullptr;
    if (rwops) SDL_RWclose(rwops);
    if (surface) {
      texture = SDL_CreateTextureFromSurface(sdl_, surface);
      SDL_FreeSurface(surface);
    }
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
      ++spriteCount_;
    } else {
      Log::warning("Sprite: " + std::string(name) + " could not be made at " + std::to_string(pw) + "x" +
                   std::to_string(ph) + ": " + SDL_GetError());
    }
  }
  // A failure is kept too, so that it is neither retried nor logged again
  // every frame.
  sprites_.emplace(SpriteKey(std::string(name), pw, ph), texture);
  return texture;
}

SDL_Texture* Renderer::spriteFor(std::string_view name, Rect canvasRect) {
  const Rect w = canvas_.toWindow(canvasRect);
  return sprite(name, static_cast<int>(std::lround(w.w)), static_cast<int>(std::lround(w.h)));
}

void Renderer::fillRect(Rect r, Color color) {
  color.a *= opacity_;
  if (color.a <= 0 || r.w <= 0 || r.h <= 0) return;
  const Rect w = canvas_.toWindow(r);
  const SDL_FRect f{w.x, w.y, w.w, w.h};
  const SDL_Color c = sdlColor(color);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl_, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(sdl_, &f);
}

void Renderer::strokeRect(Rect r, Color color, float thickness) {
  const float t = std::min({thickness, r.w / 2, r.h / 2});
  if (t <= 0) return;
  fillRect({r.x, r.y, r.w, t}, color);
  fillRect({r.x, r.y + r.h - t, r.w, t}, color);
  fillRect({r.x, r.y + t, t, r.h - 2 * t}, color);
  fillRect({r.x + r.w - t, r.y + t, t, r.h - 2 * t}, color);
}

void Renderer::fillCircle(Vec2 centre, float radius, Color color) {
  color.a *= opacity_;
  if (color.a <= 0 || radius <= 0) return;
  const Vec2 c = canvas_.toWindow(centre);
  const float rad = radius * canvas_.scale();
  const int n = std::clamp(static_cast<int>(rad * kCircleSegmentsPerPixel * 2 * std::numbers::pi_v<float>),
                           kMinCircleSegments, kMaxCircleSegments);
  const SDL_Color col = sdlColor(color);
  vertices_.clear();
  const auto at = [&](int i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    return SDL_Vertex{{c.x + std::cos(a) * rad, c.y + std::sin(a) * rad}, col, {0, 0}};
  };
  for (int i = 0; i < n; ++i) {
    vertices_.push_back(SDL_Vertex{{c.x, c.y}, col, {0, 0}});
    vertices_.push_back(at(i));
    vertices_.push_back(at(i + 1));
  }
  SDL_RenderGeometry(sdl_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
}

Rect placeText(const Canvas& canvas, Rect box, Vec2 size, TextAlign align) {
  float x = box.x;
  if (align == TextAlign::Center) x = box.x + (box.w - size.x) / 2;
  if (align == TextAlign::Right) x = box.x + box.w - size.x;
  float y = box.y + (box.h - size.y) / 2;
  const float scale = canvas.scale();
  const Vec2 offset = canvas.offset();
  x = (std::round(offset.x + x * scale) - offset.x) / scale;
  y = (std::round(offset.y + y * scale) - offset.y) / scale;
  return {x, y, size.x, size.y};
}

void Renderer::drawTextureSlice(SDL_Texture* t, Rect canvasRect, float fill, bool fromRight, Color tint) {
  tint.a *= opacity_;
  // The source is cut as much as the destination.
  int tw = 0, th = 0;
  if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw <= 0) return;
  SDL_Rect src;
  src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
  src.h = th;
  src.x = fromRight ? tw - src.w : 0;
  src.y = 0;
  const Rect to = canvas_.toWindow(canvasRect);
  const SDL_FRect dst{to.x, to.y, to.w, to.h};
  const auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(t, channel(tint.r), channel(tint.g), channel(tint.b));
  SDL_SetTextureAlphaMod(t, channel(tint.a));
  SDL_RenderCopyF(sdl_, t, &src, &dst);
}

void Renderer::drawTexture(SDL_Texture* t, Rect r, Color tint, float fillAmount, bool flipX, float angle,
                           bool flipY) {
  tint.a *= opacity_;
  const float fill = std::isnan(fillAmount) ? 0 : std::clamp(fillAmount, 0.0f, 1.0f);
  if (fill <= 0 || r.w <= 0 || r.h <= 0 || tint.a <= 0) return;
  Rect shown = r;
  shown.w = r.w * fill;
  if (!t) {
    if (angle == 0) {
      // The tint already carries the opacity.
      const float opacity = opacity_;
      opacity_ = 1;
      fillRect(shown, tint);
      opacity_ = opacity;
      return;
    }
    // A turned block: two triangles about the full rect's centre.
    const Rect w = canvas_.toWindow(shown);
    const Vec2 pivot = canvas_.toWindow(r.centre());
    const float a = angle * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(a), sn = std::sin(a);
    const SDL_Color col = sdlColor(tint);
    const auto turn = [&](float x, float y) {
      const float dx = x - pivot.x, dy = y - pivot.y;
      return SDL_Vertex{{pivot.x + dx * cs - dy * sn, pivot.y + dx * sn + dy * cs}, col, {0, 0}};
    };
    const SDL_Vertex q[4] = {turn(w.x, w.y), turn(w.x + w.w, w.y), turn(w.x + w.w, w.y + w.h), turn(w.x, w.y + w.h)};
    const int index[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(sdl_, nullptr, q, 4, index, 6);
    return;
  }
  int tw = 0, th = 0;
  if (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
  SDL_Rect src{0, 0, tw, th};
  if (fill < 1) {
    src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) * fill)));
    // Flipped, the left of the drawn picture is the right of the texture.
    if (flipX) src.x = tw - src.w;
  }
  const Rect w = canvas_.toWindow(shown);
  const Rect full = canvas_.toWindow(r);
  const SDL_FRect dst{w.x, w.y, w.w, w.h};
  const SDL_FPoint pivot{full.w / 2, full.h / 2};
  const SDL_Color c = sdlColor(tint);
  SDL_SetTextureColorMod(t, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(t, c.a);
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  if (angle == 0 && flip == 0)
    SDL_RenderCopyF(sdl_, t, &src, &dst);
  else
    SDL_RenderCopyExF(sdl_, t, &src, &dst, angle, &pivot, static_cast<SDL_RendererFlip>(flip));
}

void Renderer::pushClip(Rect canvasRect) {
  Rect w = canvas_.toWindow(canvasRect);
  if (!clips_.empty()) {
    const Rect& o = clips_.back();
    const float x0 = std::max(w.x, o.x), y0 = std::max(w.y, o.y);
    const float x1 = std::min(w.x + w.w, o.x + o.w), y1 = std::min(w.y + w.h, o.y + o.h);
    w = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_.push_back(w);
  applyClip();
}

void Renderer::popClip() {
  if (!clips_.empty()) clips_.pop_back();
  applyClip();
}

void Renderer::applyClip() {
  if (clips_.empty()) {
    SDL_RenderSetClipRect(sdl_, nullptr);
    return;
  }
  const Rect& w = clips_.back();
  const int x0 = static_cast<int>(std::lround(w.x)), y0 = static_cast<int>(std::lround(w.y));
  const int x1 = static_cast<int>(std::lround(w.x + w.w)), y1 = static_cast<int>(std::lround(w.y + w.h));
  // SDL reads an empty clip rect as "no clip"; a rect off every edge clips
  // all instead.
  const SDL_Rect r = x1 > x0 && y1 > y0 ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{-2, -2, 1, 1};
  SDL_RenderSetClipRect(sdl_, &r);
}

// ---- The frame --------------------------------------------------------------

void renderFrame(Runtime& runtime, Renderer& r) {
  RenderScope scope(r);
  r.fitOutput();
  // The whole output, as it is now: SDL moves its own viewport only when it
  // sees the resize event, which a window manager may deliver late or never.
  SDL_RenderSetViewport(r.sdl(), nullptr);
  r.clips_.clear();
  SDL_RenderSetClipRect(r.sdl(), nullptr);
  SDL_SetRenderDrawBlendMode(r.sdl(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r.sdl(), 0, 0, 0, 255);
  SDL_RenderClear(r.sdl());

  const Camera* camera = Camera::main(runtime);
  WorldView view = mainView(runtime);
  if (camera) view.centre = view.centre + camera->drawOffset;
  // Nothing, world or interface, spills into the letterbox bars.
  r.pushClip({0, 0, Canvas::kWidth, Canvas::kHeight});
  if (camera) r.fillRect({0, 0, Canvas::kWidth, Canvas::kHeight}, camera->background);

  // World sprites.
  r.items_.clear();
  const auto& objects = runtime.objects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const Object& o = *objects[i];
    if (!o.active()) continue;
    for (const auto& c : o.components())
      if (const auto* s = dynamic_cast<const SpriteRenderer*>(c.get()))
        r.items_.push_back({s, s->sortingOrder, o.position().z, r.items_.size()});
  }
  std::sort(r.items_.begin(), r.items_.end(), [](const Renderer::SpriteItem& a, const Renderer::SpriteItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.index < b.index;
  });
  for (const auto& item : r.items_) item.sprite->draw(r, view);

  // Particles, above the sprites, ordered among themselves the same way.
  r.bursts_.clear();
  for (const auto& o : objects) {
    if (!o->active()) continue;
    for (const auto& c : o->components())
      if (const auto* p = dynamic_cast<const ParticleBurst*>(c.get()))
        if (p->alive() > 0 && !p->aboveInterface) r.bursts_.push_back(p);
  }
  std::stable_sort(r.bursts_.begin(), r.bursts_.end(), [](const ParticleBurst* a, const ParticleBurst* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  for (const ParticleBurst* p : r.bursts_) p->draw(r, view);

  // The interface, in scene order, each object at the opacity its own and
  // its parents' UiOpacity give it.
  for (const auto& o : objects) {
    if (!o->active()) continue;
    float opacity = 1;
    for (const Object* up = o.get(); up && opacity > 0; up = up->parent())
      for (const auto& c : up->components())
        if (const auto* f = dynamic_cast<const UiOpacity*>(c.get())) opacity *= f->opacity();
    if (opacity <= 0) continue;
    r.opacity_ = opacity;
    for (const auto& c : o->components())
      if (auto* ui = dynamic_cast<UiDrawable*>(c.get())) ui->drawUi(r);
    r.opacity_ = 1;
  }

  // Bursts that must show over the interface (the ninja's death over the
  // dimmed death screen).
  r.bursts_.clear();
  for (const auto& o : objects) {
    if (!o->active()) continue;
    for (const auto& c : o->components())
      if (const auto* p = dynamic_cast<const ParticleBurst*>(c.get()))
        if (p->alive() > 0 && p->aboveInterface) r.bursts_.push_back(p);
  }
  std::stable_sort(r.bursts_.begin(), r.bursts_.end(), [](const ParticleBurst* a, const ParticleBurst* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  for (const ParticleBurst* p : r.bursts_) p->draw(r, view);
  r.popClip();
  r.clips_.clear();
  SDL_RenderSetClipRect(r.sdl(), nullptr);
}

}  // namespace kage
