/*
 * Turns key and control events, which may come at any time, into a state that stays fixed for a
 * frame. Events only change the raw down and went-down marks; beginFrame copies these into the
 * pressed and held state that queries read, then clears the went-down marks. It must therefore run
 * once a frame, before the queries. The key name table also serves loading and saving of keys.
 */
#include "core/Input.h"

#include <nlohmann/json.hpp>

#include "core/Fields.h"

namespace kage {
namespace {

// Indexed by Key, so the order must match the enum; the assert below checks only the number of
// names.
constexpr const char* kKeyNames[] = {"Z",      "X",         "C", "Up", "Down", "Left",  "Right", "Space",
                                     "Enter", "Escape", "Backspace", "P", "M",  "F11", "F12"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

}  // namespace

const char* keyName(Key key) { return kKeyNames[static_cast<std::size_t>(key)]; }

std::optional<Key> keyNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (name == kKeyNames[i]) return static_cast<Key>(i);
  return std::nullopt;
}

void Codec<Key>::load(Key& v, const Json& j, const LoadContext&) {
  if (j.is_string())
    if (auto k = keyNamed(j.get<std::string>())) {
      v = *k;
      return;
    }
  std::string names;
  for (const char* n : kKeyNames) names += std::string(names.empty() ? "" : ", ") + n;
  throw FieldError("expected a key name (" + names + "), got " + describeJson(j));
}

void Codec<Key>::save(const Key& v, Json& out) { out = keyName(v); }

void OnScreenControl::describe(Fields<OnScreenControl>& f) {
  f.field("button", &OnScreenControl::button).state("down", [](const OnScreenControl& c) { return Json(c.down()); });
}

void OnScreenControl::press() {
  ++fingers_;
  wentDown_ = true;
}

void OnScreenControl::release() {
  // A release with no finger counted is ignored, so the count cannot go below zero and swallow a
  // later press.
  if (fingers_ > 0) --fingers_;
}

// Leaves wentDown_ set, so a press since the last phase still counts for one frame.
void OnScreenControl::releaseAll() { fingers_ = 0; }

KAGE_REGISTER(OnScreenControl)

void Input::Names::add(const std::string& n) {
  if (has(n)) return;
  // Slots beyond count hold names from earlier frames; a new slot is made only when none is left
  // to overwrite.
  if (count == slots.size()) slots.emplace_back();
  slots[count++] = n;
}

bool Input::Names::has(std::string_view n) const {
  for (std::size_t i = 0; i < count; ++i)
    if (slots[i] == n) return true;
  return false;
}

bool Input::buttonPressed(std::string_view name) const { return buttonsPressed_.has(name); }
bool Input::buttonHeld(std::string_view name) const { return buttonsHeld_.has(name); }

void Input::keyDown(Key key) {
  // A repeated down event for a key already down is not a new press.
  if (!down_[index(key)]) wentDown_[index(key)] = true;
  down_[index(key)] = true;
}

void Input::keyUp(Key key) { down_[index(key)] = false; }

void Input::releaseAllKeys() { down_.fill(false); }

void Input::beginFrame(const std::vector<OnScreenControl*>& controls) {
  for (std::size_t i = 0; i < kKeys; ++i) {
    pressed_[i] = wentDown_[i];
    // After a tap between two frames down_ is false and wentDown_ true: held now, and not in the
    // next frame.
    held_[i] = down_[i] || wentDown_[i];
    wentDown_[i] = false;
  }
  buttonsPressed_.clear();
  buttonsHeld_.clear();
  for (OnScreenControl* c : controls) {
    bool went = c->wentDown_;
    // Cleared even for a control with no name, so an old press does not fire once it is renamed.
    c->wentDown_ = false;
    if (c->button.empty()) continue;
    if (went) buttonsPressed_.add(c->button);
    if (went || c->down()) buttonsHeld_.add(c->button);
  }
}

}  // namespace kage
