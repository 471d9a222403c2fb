#include "app/Platform.h"

#include <emscripten.h>

#include <string>
#include <system_error>
#include <utility>

#include "app/Dump.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"

namespace kage {
namespace {

// Screenshots wait in the page's memory only until the download has them.
constexpr const char* kShotFolder = "/tmp/screenshots";

// The browser saves a file the page hands it as a link's download.
EM_JS(void, offerDownload, (const char* path, const char* name), {
  const bytes = FS.readFile(UTF8ToString(path));
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], {type : 'image/png'}));
  link.download = UTF8ToString(name);
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
});

// Tells the page that the game shows its first frame (it takes the loading
// screen away, and notes when).
EM_JS(void, firstFrameShown, (), {
  Module['firstFrameTime'] = performance.now();
  if (Module['onFirstFrame']) Module['onFirstFrame']();
});

struct Loop {
  Runtime* runtime = nullptr;
  std::function<bool(double)> frame;
  double last = 0;  // ms, emscripten_get_now()
  bool shown = false;
};

Loop& loop() {
  static Loop l;
  return l;
}

void step(void*) {
  Loop& l = loop();
  const double now = emscripten_get_now();
  const double dt = l.last > 0 ? (now - l.last) / 1000.0 : Time::kDefaultFrame;
  l.last = now;
  if (!l.frame(dt)) {
    emscripten_cancel_main_loop();
    return;
  }
  if (!l.shown) {
    l.shown = true;
    firstFrameShown();
  }
}

}  // namespace

void runFrameLoop(Runtime& runtime, std::function<bool(double dt)> frame) {
  Loop& l = loop();
  l.runtime = &runtime;
  l.frame = std::move(frame);
  l.last = 0;
  // 0 frames per second: the browser's animation frames, at the display's rate.
  emscripten_set_main_loop_arg(step, nullptr, 0, 1);
}

std::filesystem::path screenshotFolder(const Runtime&) { return kShotFolder; }

void deliverScreenshot(const std::filesystem::path& file) {
  const std::string path = file.string();
  const std::string name = file.filename().string();
  offerDownload(path.c_str(), name.c_str());
  std::error_code ec;
  std::filesystem::remove(file, ec);
  Log::info("Screenshot offered as the download " + name);
}

}  // namespace kage

// The page's test hook: the headless driver's snapshot of the running game,
// as JSON text (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* kage_snapshot() {
  static std::string text;
  kage::Runtime* runtime = kage::loop().runtime;
  text = runtime ? kage::snapshot(*runtime, "page").dump() : std::string("null");
  return text.c_str();
}
