// The game's window: SDL2, resizable, vsync, 1280x720 to start with, the
// reference canvas letterboxed into it.
#pragma once

#include <string>

namespace kage {

class Runtime;

struct WindowOptions {
  bool fullscreen = false;
  std::string title = "Kage";
};

// Runs frames in a window until the player closes it. Returns the process
// exit code: 0 on a normal close, 2 when no display is available (after
// printing a one-line error that suggests --headless).
int runWindow(Runtime& runtime, const WindowOptions& options);

}  // namespace kage
