#include "ui/Pointer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>


#include "ui/Button.h"
#include "ui/Focus.h"
#include "core/Input.h"
#include "ui/Panel.h"
#include "core/Runtime.h"
#include "ui/Widget.h"

namespace kage {
namespace {

struct PadKey {
  int button;
  Key key;
};
// The gamepad's buttons as the game's keys. A and B are the confirm and
// back keys instead while a menu can take them (padKey below).
constexpr PadKey kPadKeys[] = {
    {Pad::A, Key::Z},
    {Pad::X, Key::X},
    {Pad::B, Key::X},
    {Pad::Down, Key::Down},
    {Pad::Up, Key::Up},
    {Pad::Left, Key::Left},
    {Pad::Right, Key::Right},
};
constexpr int kPadPause = Pad::Start;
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
  std::array<Key, Pad::Count> pad = filledPad();
  // The key each stick axis holds, by axis (Key::Count: none).
  std::array<Key, PadAxis::Count> stick = filledStick();

  static std::array<Key, Pad::Count> filledPad() {
    std::array<Key, Pad::Count> a;
    a.fill(Key::Count);
    return a;
  }
  static std::array<Key, PadAxis::Count> filledStick() {
    std::array<Key, PadAxis::Count> a;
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
  if (button == Pad::A && focusAvailable(rt)) return Key::Enter;
  if (button == Pad::B && cancelButton(rt)) return Key::Escape;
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

void gamepadButton(Runtime& runtime, int padButton, bool down) {
  if (padButton < 0 || padButton >= Pad::Count) return;
  PointerState& s = stateOf(runtime);
  const auto index = static_cast<std::size_t>(padButton);
  useKeys(runtime);
  // Every event counts, even one that repeats the button's last state: a
  // release lost while the window was away must not swallow the next press
  // (the input ignores a key that goes down twice).
  const Key was = s.pad[index];
  s.pad[index] = Key::Count;
  if (was != Key::Count && !s.holds(was)) runtime.input().keyUp(was);
  if (down) {
    const Key key = padKey(runtime, padButton);
    if (key != Key::Count) {
      s.pad[index] = key;
      runtime.input().keyDown(key);
    }
  }

  if (padButton == kPadPause && down) {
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

void gamepadAxis(Runtime& runtime, int padAxis, int value) {
  if (padAxis != PadAxis::LeftX && padAxis != PadAxis::LeftY) return;
  PointerState& s = stateOf(runtime);
  const auto index = static_cast<std::size_t>(padAxis);
  const bool across = padAxis == PadAxis::LeftX;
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
