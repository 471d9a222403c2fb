// kage: play in a window, or run headless (kage --help).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "audio/Audio.h"
#include "app/CommandLine.h"
#include "app/Headless.h"
#include "core/Runtime.h"
#include "app/Window.h"

namespace {

int playInWindow(const kage::CommandLine& line) {
  int code = kage::kExitUsage;
  try {
    auto runtime = kage::startGame(line, [] { kage::Audio::start(kage::Audio::Mode::Device); });
    code = kage::runWindow(*runtime, kage::WindowOptions{line.fullscreen});
  } catch (const kage::CommandLineError& e) {
    std::fprintf(stderr, "kage: %s\n", e.what());
  }
  kage::Audio::stop();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  kage::CommandLine line;
  try {
    line = kage::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const kage::CommandLineError& e) {
    std::fprintf(stderr, "kage: %s (see kage --help)\n", e.what());
    return kage::kExitUsage;
  }
  if (line.help) {
    std::fputs(kage::usageText().c_str(), stdout);
    return kage::kExitOk;
  }
  // The last net: whatever the readers of data did not turn into an error
  // of their own still ends as one line and code 2, not as an abort.
  int code = kage::kExitUsage;
  try {
    code = line.headless ? kage::runHeadless(line) : playInWindow(line);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kage: %s\n", kage::oneLine(e.what()).c_str());
    code = kage::kExitUsage;
  }
  // Music still being made goes into the clip cache for the next start.
  kage::Audio::finishClips();
  return code;
}
