#include "ui/Focus.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/Input.h"
#include "core/Runtime.h"
#include "ui/Button.h"
#include "ui/Pointer.h"
#include "ui/Widget.h"

namespace kage {
namespace {

// A button straight across counts as nearer than one off to the side at
// the same distance.
constexpr float kSidewaysWeight = 2.0f;
// Canvas pixels a button must lie ahead of the focus to count as "in that
// direction".
constexpr float kAhead = 1.0f;

struct FocusState {
  bool enabled = false;
  bool keys = false;  // a key or the gamepad was used since the last press of the pointer
  ObjectId focused = 0;
};

// One state per runtime, living as long as it (the runtime holds it through
// its hook), as the pointer's does.
FocusState& stateOf(Runtime& rt) {
  static std::vector<std::pair<Runtime*, std::weak_ptr<FocusState>>> states;
  states.erase(std::remove_if(states.begin(), states.end(), [](auto& s) { return s.second.expired(); }), states.end());
  for (auto& [owner, state] : states)
    if (owner == &rt) return *state.lock();
  auto state = std::make_shared<FocusState>();
  rt.onPhase(Runtime::Phase::Render, [state] {});
  states.emplace_back(&rt, state);
  return *state;
}

bool reachable(Runtime& rt, Object& o) {
  if (o.removed() || !o.active()) return false;
  auto* b = o.get<Button>();
  if (!b || !b->interactable()) return false;
  return pointerTarget(rt, widgetRect(o).centre()) == &o;
}

// The focusable buttons in reach, in scene order (the order of their ids).
// From the runtime's list of clickables in view: a frame with the keyboard
// in use does not search the whole scene.
std::vector<Object*> candidates(Runtime& rt) {
  std::vector<Object*> out;
  for (Component* c : rt.clickables())
    if (auto* b = dynamic_cast<Button*>(c); b && b->focusable && reachable(rt, c->object()))
      out.push_back(&c->object());
  std::sort(out.begin(), out.end(), [](const Object* a, const Object* b) { return a->id() < b->id(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

Object* nearest(const std::vector<Object*>& all, const Object& from, Vec2 direction) {
  const Vec2 c = widgetRect(from).centre();
  Object* best = nullptr;
  float bestScore = 0;
  for (Object* o : all) {
    if (o == &from) continue;
    const Vec2 p = widgetRect(*o).centre();
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float ahead = dx * direction.x + dy * direction.y;
    if (ahead < kAhead) continue;
    const float sideways = std::abs(dx * direction.y - dy * direction.x);
    const float score = ahead + kSidewaysWeight * sideways;
    if (!best || score < bestScore) {
      best = o;
      bestScore = score;
    }
  }
  return best;
}

// The topmost reachable button that the key clicks, or nullptr.
Button* shortcutButton(Runtime& rt, Key key) {
  auto& objects = rt.objects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (auto* b = (*it)->get<Button>();
        b && std::find(b->keys.begin(), b->keys.end(), key) != b->keys.end() && reachable(rt, **it))
      return b;
  return nullptr;
}

void step(Runtime& rt) {
  FocusState& s = stateOf(rt);
  const Input& in = rt.input();
  struct Move {
    Key key;
    Vec2 direction;  // canvas: y down
  };
  constexpr Move kMoves[] = {
      {Key::Up, {0, -1}}, {Key::Down, {0, 1}}, {Key::Left, {-1, 0}}, {Key::Right, {1, 0}}};
  const Move* move = nullptr;
  for (const Move& m : kMoves)
    if (in.keyPressed(m.key)) {
      move = &m;
      break;
    }
  const bool confirm = in.keyPressed(Key::Enter);
  const bool back = in.keyPressed(Key::Escape);

  // The ringed button, if the ring shows on one that can still take it.
  Object* ringed = s.keys && s.focused ? rt.objectById(s.focused) : nullptr;
  if (ringed && !(ringed->get<Button>() && ringed->get<Button>()->focusable && reachable(rt, *ringed))) ringed = nullptr;

  // Shortcut keys, all chosen before any is clicked: a click that opens a
  // screen (the pause button) must not hand the same key on to a button of
  // that screen (its continue button). Enter goes to the ringed button
  // while the ring shows, and Escape to the back button while there is one.
  std::vector<Button*> shortcuts;
  for (std::size_t k = 0; k < static_cast<std::size_t>(Key::Count); ++k) {
    const Key key = static_cast<Key>(k);
    if (!in.keyPressed(key)) continue;
    if ((key == Key::Enter && ringed) || (key == Key::Escape && cancelButton(rt))) continue;
    Button* b = shortcutButton(rt, key);
    if (b && std::find(shortcuts.begin(), shortcuts.end(), b) == shortcuts.end()) shortcuts.push_back(b);
  }
  if (!shortcuts.empty()) {
    // A shortcut acts alone in its frame: what it clicked may have changed
    // the screen under the focus.
    for (Button* b : shortcuts) b->click();
    return;
  }

  if (move || confirm || back) s.keys = true;
  if (back) {
    if (Button* b = cancelButton(rt)) b->click();
    return;
  }
  if (!s.keys) return;

  const std::vector<Object*> all = candidates(rt);
  Object* focused = ringed;
  if (!focused) {
    // A screen just shown (or a dialog just opened): the focus starts on its
    // first button, and the key that showed it does nothing more.
    s.focused = all.empty() ? 0 : all.front()->id();
    return;
  }
  if (move) {
    if (Object* next = nearest(all, *focused, move->direction)) s.focused = next->id();
    return;
  }
  if (confirm) focused->get<Button>()->click();
}

}  // namespace

void enableKeyboardFocus(Runtime& runtime) {
  FocusState& s = stateOf(runtime);
  if (s.enabled) return;
  s.enabled = true;
  runtime.onPhase(Runtime::Phase::Latched, [&runtime] { step(runtime); });
}

Object* focusedObject(Runtime& runtime) {
  FocusState& s = stateOf(runtime);
  if (!s.enabled || !s.keys || !s.focused) return nullptr;
  Object* o = runtime.objectById(s.focused);
  return o && reachable(runtime, *o) ? o : nullptr;
}

bool focusAvailable(Runtime& runtime) {
  if (!stateOf(runtime).enabled) return false;
  for (auto& o : runtime.objects())
    if (auto* b = o->get<Button>(); b && b->focusable && reachable(runtime, *o)) return true;
  return false;
}

Button* cancelButton(Runtime& runtime) {
  if (!stateOf(runtime).enabled) return nullptr;
  auto& objects = runtime.objects();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (auto* b = (*it)->get<Button>(); b && b->cancel && reachable(runtime, **it)) return b;
  return nullptr;
}

void hideFocus(Runtime& runtime) {
  FocusState& s = stateOf(runtime);
  s.keys = false;
  s.focused = 0;
}

void useKeys(Runtime& runtime) { stateOf(runtime).keys = true; }

}  // namespace kage
