#include "platform/Pointer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/Button.h"
#include "platform/Focus.h"
#include "platform/Input.h"
#include "platform/Panel.h"
#include "platform/Runtime.h"
#include "platform/Widget.h"

namespace kage {
namespace {

struct PadKey {
  int button;
  Key key;
};
// The gamepad's buttons as the game's keys. A and B are the confirm and
// back keys instead while a menu can take them (padKey below).
constexpr PadKey kPadKeys[] = {
    {SDL_CONTROLLER_BUTTON_A, Key::Z},
    {SDL_CONTROLLER_BUTTON_X, Key::X},
    {SDL_CONTROLLER_BUTTON_B, Key::X},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},
};
constexpr int kPadPause = SDL_CONTROLLER_BUTTON_START;
// The left stick as the d-pad: past kStickOn it holds that direction's key,
// back inside kStickOff it lets go (the gap keeps a stick resting near the
// edge from chattering).
constexpr int kStickOn = 16000;
constexpr int kStickOff = 8000;

enum class Catch { Button, Control, Block };

struct Finger {
  long id = 0;
  ObjectId object = 0;  // 0: landed on nothing
  Catch kind = Catch::Block;
  bool inside = false;  // a button's finger is inside the button
};

struct PointerState {
  std::vector<Finger> fingers;
  // The key each held pad button went down as (Key::Count: none).
  std::array<Key, SDL_CONTROLLER_BUTTON_MAX> pad = filledPad();
  // The key each stick axis holds, by axis (Key::Count: none).
  std::array<Key, SDL_CONTROLLER_AXIS_MAX> stick = filledStick();

  static std::array<Key, SDL_CONTROLLER_BUTTON_MAX> filledPad() {
    std::array<Key, SDL_CONTROLLER_BUTTON_MAX> a;
    a.fill(Key::Count);
    return a;
  }
  static std::array<Key, SDL_CONTROLLER_AXIS_MAX> filledStick() {
    std::array<Key, SDL_CONTROLLER_AXIS_MAX> a;
    a.fill(Key::Count);
    return a;
  }
  // Whether some pad button or the stick still holds the key.
  bool holds(Key key) const {
    return std::find(pad.begin(), pad.end(), key) != pad.end() ||
           std::find(stick.begin(), stick.end(), key) != stick.end();
  }
};

// One state per runtime, living exactly as long as it: the runtime holds it
// through a hook, and a later runtime at the same address gets a new one.
// The hook goes on the render phase because the pointer may be fed from an
// input-phase hook, and a hook added to the phase that is running would
// disturb it.
PointerState& stateOf(Runtime& rt) {
  static std::vector<std::pair<Runtime*, std::weak_ptr<PointerState>>> states;
  states.erase(std::remove_if(states.begin(), states.end(), [](auto& s) { return s.second.expired(); }), states.end());
  for (auto& [owner, state] : states)
    if (owner == &rt) return *state.lock();
  auto state = std::make_shared<PointerState>();
  rt.onPhase(Runtime::Phase::Render, [state] {});
  states.emplace_back(&rt, state);
  return *state;
}

// What an object does with a press, if it takes one.
bool takesPointer(const Object& o, Catch& kind) {
  if (o.get<Button>()) {
    kind = Catch::Button;
    return true;
  }
  if (o.get<OnScreenControl>() && o.get<Widget>()) {
    kind = Catch::Control;
    return true;
  }
  if (auto* panel = o.get<Panel>(); panel && panel->blocksPointer) {
    kind = Catch::Block;
    return true;
  }
  return false;
}

Object* target(Runtime& rt, Vec2 point, Catch& kind) {
  auto& objects = rt.objects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    Object& o = **it;
    if (o.removed() || !o.active() || !takesPointer(o, kind)) continue;
    if (widgetRect(o).contains(point)) return &o;
  }
  return nullptr;
}

Finger* fingerOf(PointerState& s, long id) {
  for (auto& f : s.fingers)
    if (f.id == id) return &f;
  return nullptr;
}

// Lets go of what a finger holds; a release inside the button it pressed
// clicks it.
void lift(Runtime& rt, const Finger& f, const Vec2* releasedAt) {
  Object* o = f.object ? rt.objectById(f.object) : nullptr;
  if (!o) return;
  if (f.kind == Catch::Control) {
    if (auto* c = o->get<OnScreenControl>()) c->release();
    return;
  }
  if (f.kind != Catch::Button) return;
  auto* b = o->get<Button>();
  if (!b) return;
  if (f.inside) b->pressLeft();
  if (releasedAt && o->active() && widgetRect(*o).contains(*releasedAt)) b->click();
}

// What a pad button presses now: A confirms and B goes back while a menu
// can take them, and are the jump and throw keys otherwise.
Key padKey(Runtime& rt, int button) {
  if (button == SDL_CONTROLLER_BUTTON_A && focusAvailable(rt)) return Key::Enter;
  if (button == SDL_CONTROLLER_BUTTON_B && cancelButton(rt)) return Key::Escape;
  for (const PadKey& mapped : kPadKeys)
    if (mapped.button == button) return mapped.key;
  return Key::Count;
}

void forget(PointerState& s, long id) {
  s.fingers.erase(std::remove_if(s.fingers.begin(), s.fingers.end(), [id](const Finger& f) { return f.id == id; }),
                  s.fingers.end());
}

}  // namespace

Object* pointerTarget(Runtime& runtime, Vec2 canvasPoint) {
  Catch kind;
  return target(runtime, canvasPoint, kind);
}

void pointerDown(Runtime& runtime, long finger, Vec2 canvasPoint) {
  PointerState& s = stateOf(runtime);
  hideFocus(runtime);
  // A finger that goes down again without having lifted missed its release.
  if (Finger* old = fingerOf(s, finger)) {
    Finger f = *old;
    forget(s, finger);
    lift(runtime, f, nullptr);
  }
  Finger f;
  f.id = finger;
  Catch kind = Catch::Block;
  if (Object* o = target(runtime, canvasPoint, kind)) {
    f.object = o->id();
    f.kind = kind;
    if (kind == Catch::Button) {
      auto* b = o->get<Button>();
      if (b->interactable()) {
        f.inside = true;
        b->pressEntered();
      } else {
        f.kind = Catch::Block;
      }
    } else if (kind == Catch::Control) {
      o->get<OnScreenControl>()->press();
    }
  }
  s.fingers.push_back(f);
}

void pointerMove(Runtime& runtime, long finger, Vec2 canvasPoint) {
  PointerState& s = stateOf(runtime);
  Finger* f = fingerOf(s, finger);
  if (!f || f->kind != Catch::Button) return;
  Object* o = runtime.objectById(f->object);
  auto* b = o ? o->get<Button>() : nullptr;
  if (!b) return;
  bool inside = o->active() && widgetRect(*o).contains(canvasPoint);
  if (inside == f->inside) return;
  f->inside = inside;
  if (inside)
    b->pressEntered();
  else
    b->pressLeft();
}

void pointerUp(Runtime& runtime, long finger, Vec2 canvasPoint) {
  PointerState& s = stateOf(runtime);
  Finger* f = fingerOf(s, finger);
  if (!f) return;
  Finger lifted = *f;
  // Forgotten first: a click may feed the pointer again.
  forget(s, finger);
  lift(runtime, lifted, &canvasPoint);
}

void releaseAllPointers(Runtime& runtime) {
  PointerState& s = stateOf(runtime);
  auto fingers = std::move(s.fingers);
  s.fingers.clear();
  for (auto& f : fingers) lift(runtime, f, nullptr);
  for (Key k : s.pad)
    if (k != Key::Count) runtime.input().keyUp(k);
  for (Key k : s.stick)
    if (k != Key::Count) runtime.input().keyUp(k);
  s.pad.fill(Key::Count);
  s.stick.fill(Key::Count);
}

void gamepadButton(Runtime& runtime, int sdlControllerButton, bool down) {
  if (sdlControllerButton < 0 || sdlControllerButton >= SDL_CONTROLLER_BUTTON_MAX) return;
  PointerState& s = stateOf(runtime);
  const auto index = static_cast<std::size_t>(sdlControllerButton);
  useKeys(runtime);
  // Every event counts, even one that repeats the button's last state: a
  // release lost while the window was away must not swallow the next press
  // (the input ignores a key that goes down twice).
  const Key was = s.pad[index];
  s.pad[index] = Key::Count;
  if (was != Key::Count && !s.holds(was)) runtime.input().keyUp(was);
  if (down) {
    const Key key = padKey(runtime, sdlControllerButton);
    if (key != Key::Count) {
      s.pad[index] = key;
      runtime.input().keyDown(key);
    }
  }

  if (sdlControllerButton == kPadPause && down) {
    auto& objects = runtime.objects();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
      Object& o = **it;
      if (o.removed() || !o.active()) continue;
      if (auto* b = o.get<Button>(); b && b->gamepadStart) {
        b->click();
        return;
      }
    }
  }
}

void gamepadAxis(Runtime& runtime, int sdlControllerAxis, int value) {
  if (sdlControllerAxis != SDL_CONTROLLER_AXIS_LEFTX && sdlControllerAxis != SDL_CONTROLLER_AXIS_LEFTY) return;
  PointerState& s = stateOf(runtime);
  const auto index = static_cast<std::size_t>(sdlControllerAxis);
  const bool across = sdlControllerAxis == SDL_CONTROLLER_AXIS_LEFTX;
  const Key held = s.stick[index];
  Key wanted = held;
  if (value >= kStickOn)
    wanted = across ? Key::Right : Key::Down;
  else if (value <= -kStickOn)
    wanted = across ? Key::Left : Key::Up;
  else if (value > -kStickOff && value < kStickOff)
    wanted = Key::Count;
  if (wanted == held) return;
  useKeys(runtime);
  s.stick[index] = Key::Count;
  if (held != Key::Count && !s.holds(held)) runtime.input().keyUp(held);
  if (wanted != Key::Count) {
    s.stick[index] = wanted;
    runtime.input().keyDown(wanted);
  }
}

}  // namespace kage
