// Screenshots: the current frame rendered with SDL's software renderer to a
// PNG file, with no display needed.
#pragma once

#include <filesystem>
#include <string>

namespace kage {

class Runtime;

// Renders the current scene as a frame of width x height pixels and writes
// it to `file`. Returns false, with the reason in `error`, when it cannot.
bool saveScreenshot(Runtime& runtime, const std::filesystem::path& file, std::string* error,
                    int width = 1280, int height = 720);

}  // namespace kage
