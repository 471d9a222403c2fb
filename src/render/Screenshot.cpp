#include "render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "render/Render.h"
#include "core/Runtime.h"
#include "render/Text.h"

namespace kage {

void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

namespace {

// A frame bigger than this is a slip in the arguments, not a screenshot.
constexpr int kMaxSide = 8192;

void setError(std::string* error, std::string why) {
  if (error) *error = std::move(why);
}

}  // namespace

SurfacePtr renderToSurface(Runtime& runtime, int width, int height, std::string* error) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    setError(error, "a frame of " + std::to_string(width) + "x" + std::to_string(height) + " pixels cannot be made");
    return nullptr;
  }
  // The software renderer draws straight onto a surface: no window, no
  // video driver, no display.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) {
    setError(error, std::string("no surface: ") + SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface.get());
  if (!sdl) {
    setError(error, std::string("no software renderer: ") + SDL_GetError());
    return nullptr;
  }
  {
    Renderer renderer(sdl, runtime.options().assets / "sprites");
    renderFrame(runtime, renderer);
    // SDL batches draw calls; they reach the surface on a flush.
    SDL_RenderFlush(sdl);
  }
  releaseTextTextures(sdl);
  SDL_DestroyRenderer(sdl);
  return surface;
}

bool saveScreenshot(Runtime& runtime, const std::filesystem::path& file, std::string* error, int width, int height) {
  SurfacePtr surface = renderToSurface(runtime, width, height, error);
  if (!surface) return false;
  if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0) {
    setError(error, SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace kage
