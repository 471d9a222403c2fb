// Screenshots: the current frame rendered with SDL's software renderer to a
// PNG file, with no display needed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct SDL_Surface;

namespace kage {

class Runtime;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Renders the current scene, as the window would show it at that size, onto
// a new 32-bit RGBA surface. nullptr, with the reason in `error`, when SDL
// cannot make the surface or the renderer.
SurfacePtr renderToSurface(Runtime& runtime, int width, int height, std::string* error);

// Renders the current scene as a frame of width x height pixels and writes
// it to `file`. Returns false, with the reason in `error`, when it cannot.
bool saveScreenshot(Runtime& runtime, const std::filesystem::path& file, std::string* error,
                    int width = 1280, int height = 720);

}  // namespace kage
