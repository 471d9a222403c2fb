/*
 * Opens fonts and turns strings into white textures that are kept until their inputs change.
 * TextTexture::get returns its cached texture, or asks the shared font cache for a face, renders
 * to a surface and uploads that to the renderer. Each TextTexture also enters itself in a shared
 * list, which releaseTextTextures walks to drop those of one renderer before it is destroyed.
 */
#include "render/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/DataFile.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/SceneData.h"

namespace kage {
namespace {

constexpr const char* kRegularFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Beyond this a label's size is a data mistake, and SDL_ttf would make a
// texture bigger than any screen.
constexpr int kMaxPixelSize = 512;

class Fonts {
 public:
  ~Fonts() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    for (auto& [key, font] : open_) TTF_CloseFont(font);
    if (initialised_) TTF_Quit();
  }

  TTF_Font* at(int pixelSize, bool bold) {
    if (!initialised_) {
      if (TTF_Init() != 0) {
        if (!initFailed_) Log::error(std::string("Text: SDL_ttf cannot start: ") + TTF_GetError());
        initFailed_ = true;
        return nullptr;
      }
      initialised_ = true;
    }
    readFontList();
    const std::string& file = bold ? bold_ : regular_;
    // The key holds the clamped size, so requests for 600 and 512 pixels share one font.
    auto key = std::make_pair(file, std::clamp(pixelSize, 1, kMaxPixelSize));
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    // A file that failed at one size is not tried again at another, which also keeps the error to
    // one log line.
    if (failed_.count(file)) return nullptr;
    TTF_Font* font = TTF_OpenFont(file.c_str(), key.second);
    if (!font) {
      Log::error("Text: cannot open the font " + file + ": " + TTF_GetError());
      failed_.insert(file);
      return nullptr;
    }
    open_.emplace(key, font);
    return font;
  }

 private:
  // The faces follow the assets of the running game; a runtime on other
  // assets (a test fixture) may name other files.
  void readFontList() {
    std::filesystem::path assets;
    if (Runtime* rt = Runtime::currentOrNull()) assets = rt->options().assets;
    // Reads the list again only when the assets folder changes; listRead_ covers the first call,
    // when an empty path would already equal assets_.
    if (listRead_ && assets == assets_) return;
    listRead_ = true;
    assets_ = assets;
    // Both faces go back to the defaults first, so a key left out of the new list does not keep
    // the previous folder's file.
    regular_ = kRegularFontFile;
    bold_ = kBoldFontFile;
    auto file = assets / "fonts.json";
    if (assets.empty() || !pathExists(file)) return;
    try {
      auto list = readJsonFile(file);
      if (!list.is_object()) throw SceneDataError(file.string() + ": expected { \"regular\": ..., \"bold\": ... }");
      for (auto& [key, value] : list.items()) {
        if ((key != "regular" && key != "bold") || !value.is_string())
          throw SceneDataError(file.string() + ": \"" + key + "\" is not a face of a font file path");
        (key == "bold" ? bold_ : regular_) = (assets / value.get<std::string>()).string();
      }
    } catch (const SceneDataError& e) {
      Log::error(e.what());
    }
  }

  std::map<std::pair<std::string, int>, TTF_Font*> open_;
  std::set<std::string> failed_;
  std::filesystem::path assets_;
  std::string regular_ = kRegularFontFile;
  std::string bold_ = kBoldFontFile;
  bool listRead_ = false;
  bool initialised_ = false;
  bool initFailed_ = false;
};

Fonts& fonts() {
  static Fonts f;
  return f;
}

std::vector<TextTexture*>& liveTextures() {
  static std::vector<TextTexture*> live;
  return live;
}

int wrappedAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Center: return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
  }
  return TTF_WRAPPED_ALIGN_LEFT;
}

}  // namespace

TTF_Font* fontAt(int pixelSize, bool bold) { return fonts().at(pixelSize, bold); }

TextTexture::TextTexture() { liveTextures().push_back(this); }

TextTexture::~TextTexture() {
  release();
  auto& live = liveTextures();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TextTexture::release() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  renderer_ = nullptr;
  made_ = false;
  width_ = height_ = 0;
}

SDL_Texture* TextTexture::get(SDL_Renderer* renderer, std::string_view text, const TextStyle& style) {
  if (made_ && renderer == renderer_ && style == style_ && text == text_) return texture_;
  release();
  // Set before the attempt, so a failure is remembered too: the same arguments then return nullptr
  // without rendering or logging again.
  made_ = true;
  renderer_ = renderer;
  text_.assign(text);
  style_ = style;
  if (!renderer || text.empty()) return nullptr;
  TTF_Font* font = fontAt(style.pixelSize, style.bold);
  if (!font) return nullptr;
  ++builds_;
  // The alignment is a setting of the font, which labels of the same face and size share, so it is
  // set before each render.
  TTF_SetFontWrappedAlign(font, wrappedAlign(style.align));
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface =
      TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, static_cast<Uint32>(std::max(0, style.wrapWidth)));
  if (!surface) {
    Log::error("Text: cannot render \"" + text_ + "\": " + TTF_GetError());
    return nullptr;
  }
  texture_ = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture_) {
    width_ = surface->w;
    height_ = surface->h;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  } else {
    Log::error(std::string("Text: cannot make a texture: ") + SDL_GetError());
  }
  // The texture holds its own copy of the pixels, so the surface is freed whether or not the
  // upload worked.
  SDL_FreeSurface(surface);
  return texture_;
}

void releaseTextTextures(SDL_Renderer* renderer) {
  // release() clears a texture's fields but leaves the list as it is, so nothing shifts under the
  // loop.
  for (TextTexture* t : liveTextures())
    if (t->renderer_ == renderer) t->release();
}

}  // namespace kage
