/*
 * Turns SDL's window, input and drawing into calls on the game's Runtime. runWindow() builds a
 * GameWindow, whose open() brings up SDL and hooks render() onto the runtime's Render phase. run()
 * then repeats one step: drain the SDL events, stop if one asked to quit, else advance the runtime
 * by a frame. Events become key, pointer and gamepad calls, with positions converted to canvas
 * coordinates first. A small shared slot ties the hook to the window, and close() empties it
 * before it takes SDL down in reverse order.
 */
#include "app/Window.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include <SDL.h>
#include <SDL_image.h>

#include "app/Platform.h"
#include "core/Log.h"
#include "ui/Focus.h"
#include "ui/Pointer.h"
#include "render/Render.h"
#include "core/Runtime.h"
#include "render/Text.h"

namespace kage {
namespace {

constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 720;
constexpr const char* kBlindDrivers[] = {"offscreen", "dummy", "evdev"};

// Every way open() can fail ends here, a missing renderer included. The 2 travels back through
// open() and runWindow() as the exit code.
int noDisplay(const std::string& why) {
  std::fprintf(stderr, "kage: no display available (%s); run with --headless\n", why.c_str());
  return 2;
}

// handle() passes SDL's button number straight to gamepadButton() with no table between, so a
// mismatch has to stop the build.
static_assert(Pad::A == SDL_CONTROLLER_BUTTON_A && Pad::B == SDL_CONTROLLER_BUTTON_B &&
              Pad::X == SDL_CONTROLLER_BUTTON_X && Pad::Y == SDL_CONTROLLER_BUTTON_Y &&
              Pad::Back == SDL_CONTROLLER_BUTTON_BACK && Pad::Start == SDL_CONTROLLER_BUTTON_START &&
              Pad::Up == SDL_CONTROLLER_BUTTON_DPAD_UP && Pad::Down == SDL_CONTROLLER_BUTTON_DPAD_DOWN &&
              Pad::Left == SDL_CONTROLLER_BUTTON_DPAD_LEFT && Pad::Right == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
              Pad::Count == SDL_CONTROLLER_BUTTON_MAX,
              "the pad's numbers are SDL's");

// Keys without an entry give nullopt, which key() drops. Both Enter keys share one Key, as do
// Escape and the back button.
std::optional<Key> keyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_z: return Key::Z;
    case SDLK_x: return Key::X;
    case SDLK_c: return Key::C;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back button
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_p: return Key::P;
    case SDLK_m: return Key::M;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    default: return std::nullopt;
  }
}

// "kage-2026-12-23_10-03-58.png": sorts by date in a file list.
std::filesystem::path screenshotPath(const std::filesystem::path& dir) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 24 characters and its terminator, well within 64.
  char name[64];
  std::strftime(name, sizeof name, "kage-%Y-%m-%d_%H-%M-%S", &local);
  // If this name is taken, the loop tries "-2.png", then "-3.png", until one is free.
  std::filesystem::path file = dir / (std::string(name) + ".png");
  // Two in the same second keep both.
  for (int n = 2; std::filesystem::exists(file); ++n)
    file = dir / (std::string(name) + "-" + std::to_string(n) + ".png");
  return file;
}

// What the player sees now, read back from the window's renderer.
void saveWindowShot(SDL_Renderer* sdl, const std::filesystem::path& dir) {
  int w = 0, h = 0;
  // This is the size in pixels, not window points, so the surface below matches what the renderer
  // reads back.
  if (SDL_GetRendererOutputSize(sdl, &w, &h) != 0 || w <= 0 || h <= 0) {
    Log::error(std::string("Screenshot failed: ") + SDL_GetError());
    return;
  }
  // With an error code a folder that cannot be made does not throw; saving the PNG then fails and
  // is logged.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path file = screenshotPath(dir);
  // The surface has the same pixel format as the read below, so the PNG gets its colours in the
  // right order.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  // The && chain stops at the first failure, so a null surface is never dereferenced and nothing
  // is written after a failed read.
  const bool ok = s && SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
                  IMG_SavePNG(s, file.string().c_str()) == 0;
  if (ok)
    deliverScreenshot(file);
  else
    Log::error("Screenshot " + file.string() + " failed: " + SDL_GetError());
  if (s) SDL_FreeSurface(s);
}

// Owns the SDL window, renderer and controllers as raw handles, and its slot points back at it, so
// it cannot be copied. The runtime is only borrowed and must outlive it.
class GameWindow {
 public:
  GameWindow(Runtime& runtime, const WindowOptions& options) : runtime_(runtime), options_(options) {}
  // This also cleans up after an open() that failed halfway; close() copes with any part that was
  // not made.
  ~GameWindow() { close(); }
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Returns the exit code when the window cannot open.
  std::optional<int> open();
  // Call it only after open() has returned nullopt, since the event handlers use renderer_ without
  // checking it.
  int run();

 private:
  // Shared by the window and its render hook, so the hook can still look at it after the window is
  // destroyed.
  struct Slot {
    GameWindow* window = nullptr;
  };

  void close();
  void handle(const SDL_Event& e);
  void key(const SDL_KeyboardEvent& k, bool down);
  void toggleFullscreen();
  void render();
  // Mouse and touch positions on the canvas. Mouse positions come in window
  // points; the renderer draws in pixels, which differ on a high-density
  // screen.
  Vec2 fromPoints(float x, float y) const;
  // Takes touch positions, which SDL gives as fractions of the window from 0 to 1.
  Vec2 fromNormalised(float x, float y) const;

  Runtime& runtime_;
  WindowOptions options_;
  // These two record which subsystems did start, so close() quits just those.
  bool videoUp_ = false;
  bool controllersUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
  // Keyed by instance id, which is what a removal event carries.
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  bool quit_ = false;
  // Set by F12 and consumed by the next render(), because the picture can only be read once a
  // frame is drawn.
  bool shotRequested_ = false;
  // The size to go back to when leaving fullscreen. The starting values serve a game that was
  // started in fullscreen.
  int windowedWidth_ = kStartWidth, windowedHeight_ = kStartHeight;
};

std::optional<int> GameWindow::open() {
  // Touches arrive as touches; SDL's mouse copies of them would press every
  // button twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return noDisplay(SDL_GetError());
  videoUp_ = true;
  // With no display server SDL falls back to drivers that draw nowhere; a
  // window there could be neither seen nor closed.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  for (const char* blind : kBlindDrivers)
    if (driver == blind) return noDisplay("the video driver \"" + driver + "\" shows nothing");
  // Missing gamepad support only costs the gamepads, so the window still opens.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    controllersUp_ = true;
  else
    Log::warning(std::string("Gamepads unavailable: ") + SDL_GetError());

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth,
                             kStartHeight, flags);
  if (!window_) return noDisplay(SDL_GetError());
  // Vsync makes presenting a frame wait for the display. The software fallback does not ask for
  // it.
  sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl_) {
    Log::warning(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_) return noDisplay(SDL_GetError());
  renderer_ = std::make_unique<Renderer>(sdl_, runtime_.options().assets / "sprites");

  // The runtime keeps its hooks for good; the slot lets this one go quiet
  // once the window is closed.
  slot_->window = this;
  // The lambda holds its own shared_ptr to the slot, not `this`, so a later Render phase finds a
  // null window instead of a destroyed one.
  runtime_.onPhase(Runtime::Phase::Render, [slot = slot_] {
    if (slot->window) slot->window->render();
  });
  return std::nullopt;
}

// Can be called more than once: each handle and flag is cleared after use.
void GameWindow::close() {
  slot_->window = nullptr;
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  controllers_.clear();
  if (sdl_) {
    // Sprites and text textures belong to the SDL renderer, so they go before it does; destroying
    // it first would leave them holding dead textures.
    renderer_.reset();
    releaseTextTextures(sdl_);
    SDL_DestroyRenderer(sdl_);
    sdl_ = nullptr;
  }
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (controllersUp_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  controllersUp_ = videoUp_ = false;
}

int GameWindow::run() {
  runFrameLoop(runtime_, [this](double dt) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // Checked after the whole queue is drained and before the frame, so no frame runs after a
    // quit.
    if (quit_) return false;
    runtime_.frame(dt);
    return true;
  });
  return 0;
}

void GameWindow::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      // Keys and fingers held while the window loses focus would never see
      // their release.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) renderer_->fitOutput();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        runtime_.input().releaseAllKeys();
        releaseAllPointers(runtime_);
      }
      break;
    case SDL_KEYDOWN: key(e.key, true); break;
    case SDL_KEYUP: key(e.key, false); break;
    case SDL_MOUSEBUTTONDOWN:
      // Tests the device as well as the hint set in open(), so a mouse event made from a touch is
      // ignored here too.
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        pointerDown(runtime_, kMouseFinger, fromPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        pointerUp(runtime_, kMouseFinger, fromPoints(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      // Movement counts only while the left button is held; hovering is not reported.
      if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
        pointerMove(runtime_, kMouseFinger, fromPoints(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_FINGERDOWN:
      pointerDown(runtime_, static_cast<long>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERMOTION:
      pointerMove(runtime_, static_cast<long>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      pointerUp(runtime_, static_cast<long>(e.tfinger.fingerId), fromNormalised(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // SDL hands back the same controller with one more reference if it is already open.
        // Closing it here drops that extra reference and leaves the stored one valid.
        if (!controllers_.emplace(id, c).second) SDL_GameControllerClose(c);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here `which` is an instance id, whereas in the added event it is a device index.
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures went with the device (a phone's app put in the
      // background); they are made again as they are next asked for.
      renderer_->releaseSprites();
      releaseTextTextures(sdl_);
      break;
    case SDL_CONTROLLERBUTTONDOWN: gamepadButton(runtime_, e.cbutton.button, true); break;
    case SDL_CONTROLLERBUTTONUP: gamepadButton(runtime_, e.cbutton.button, false); break;
    case SDL_CONTROLLERAXISMOTION: gamepadAxis(runtime_, e.caxis.axis, e.caxis.value); break;
    default: break;
  }
}

void GameWindow::key(const SDL_KeyboardEvent& k, bool down) {
  const SDL_Keycode sym = k.keysym.sym;
  // Repeats are left out, or holding F11 would keep flipping the window.
  if (down && !k.repeat) {
    if (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT))) {
      toggleFullscreen();
      return;  // Alt+Enter is not an Enter for the game
    }
    // There is no return here, so F12 also reaches the game as a key.
    if (sym == SDLK_F12) shotRequested_ = true;
  }
  const std::optional<Key> key = keyOf(sym);
  if (!key) return;
  // Held keys repeat; the game only wants to know when one went down.
  if (down && k.repeat) return;
  // Reached only for mapped keys that were pressed or released, so unmapped keys and repeats do
  // not call it.
  useKeys(runtime_);
  if (down)
    runtime_.input().keyDown(*key);
  else
    runtime_.input().keyUp(*key);
}

void GameWindow::toggleFullscreen() {
  // The desktop flag contains the plain fullscreen bit (0x1001 against 0x1), so the whole mask is
  // compared, not just tested for non-zero.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Must be read before the switch, while the window still has its windowed size.
  if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::warning(std::string("Fullscreen could not be switched: ") + SDL_GetError());
    return;
  }
  // Without a window manager SDL leaves the window at the screen's size.
  if (full && windowedWidth_ > 0 && windowedHeight_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

void GameWindow::render() {
  renderFrame(runtime_, *renderer_);
  if (shotRequested_) {
    // Cleared before saving, so a failed shot is not tried again on each frame.
    shotRequested_ = false;
    saveWindowShot(sdl_, screenshotFolder(runtime_));
  }
  // Presenting comes last because the back buffer's contents are not dependable afterwards, and
  // the screenshot reads them.
  SDL_RenderPresent(sdl_);
}

Vec2 GameWindow::fromPoints(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Canvas& c = renderer_->canvas();
  // With a window 1280 points wide and 2560 pixels of output, sx is 2 and x = 100 becomes pixel
  // 200. A zero size falls back to a scale of 1 rather than dividing by zero.
  const float sx = ww > 0 ? static_cast<float>(c.windowWidth()) / static_cast<float>(ww) : 1;
  const float sy = wh > 0 ? static_cast<float>(c.windowHeight()) / static_cast<float>(wh) : 1;
  return c.toCanvas({x * sx, y * sy});
}

Vec2 GameWindow::fromNormalised(float x, float y) const {
  const Canvas& c = renderer_->canvas();
  // Fractions scale directly to pixels: 0.5 across 2560 pixels is 1280, with no need for the size
  // in points.
  return c.toCanvas({x * static_cast<float>(c.windowWidth()), y * static_cast<float>(c.windowHeight())});
}

}  // namespace

int runWindow(Runtime& runtime, const WindowOptions& options) {
  // On the heap: where the browser owns the frame loop this call never
  // returns, and the stack it stood on is used again by what the page calls.
  auto window = std::make_unique<GameWindow>(runtime, options);
  // On failure the unique_ptr destroys the window on the way out, which closes whatever had
  // opened.
  if (auto failed = window->open()) return *failed;
  return window->run();
}

}  // namespace kage
