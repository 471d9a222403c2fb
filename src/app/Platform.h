// What the window does differently on the desktop and in a browser: who owns
// the frame loop, and where a screenshot goes.
#pragma once

#include <filesystem>
#include <functional>

namespace kage {

class Runtime;

// Calls `frame(dt)` once per shown frame, `dt` being the real seconds since
// the previous one (the first gets Time::kDefaultFrame), until it returns
// false. On the desktop the loop is ours and this returns then. In a browser
// the page owns the loop: this hands `frame` to it and does not return, the
// caller's locals staying in place for as long as the page runs.
void runFrameLoop(Runtime& runtime, std::function<bool(double dt)> frame);

// Where F12 writes a screenshot.
std::filesystem::path screenshotFolder(const Runtime& runtime);

// Hands a screenshot just written to the player: on the desktop it stays in
// its folder, and the log says where; in a browser it is offered as a
// download, and the copy in the page's memory goes.
void deliverScreenshot(const std::filesystem::path& file);

}  // namespace kage
