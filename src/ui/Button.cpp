/*
 * Turns the bindings written in scene data into calls on live components, and draws the button
 * that fires them. Loading resolves each binding once, to a component reference and a pointer into
 * its type's operation table, and throws a FieldError for whatever does not match. A click then
 * walks the resolved bindings without searching again, and their arguments are read against the
 * running scene. The texts kept beside the pointers serve saving and log messages.
 */
#include "ui/Button.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "ui/Focus.h"
#include "ui/Image.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "ui/Widget.h"

namespace kage {
namespace {

// The keyboard focus's ring: bright against the menus' dark backdrops and
// their warm buttons alike.
constexpr Color kFocusColor{1.0f, 0.93f, 0.45f, 1};
constexpr float kFocusThickness = 5;
constexpr float kFocusGap = 6;

// The message in load that lists these keys is written out by hand, so change both together.
constexpr const char* kBindingKeys[] = {"object", "component", "operation", "argument"};

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string textKey(const Json& j, const char* key) {
  // Presence is tested first because the [] of a const Json must not be given a key it lacks.
  if (!j.contains(key)) throw FieldError(std::string("a binding needs \"") + key + "\"");
  const Json& v = j[key];
  if (!v.is_string()) throw FieldError(std::string("\"") + key + "\": expected a text, got " + describeJson(v));
  return v.get<std::string>();
}

std::string operationList(const ComponentType& type) {
  if (type.operations.empty()) return "it has none";
  std::string out = "it has ";
  for (std::size_t i = 0; i < type.operations.size(); ++i) out += (i ? ", " : "") + type.operations[i].name;
  return out;
}

// Reads an operation's argument when the click comes: the scene that bound
// it is running by then, so paths are looked for from its top.
class RunningScene : public LoadContext {
 public:
  explicit RunningScene(Runtime& rt) : rt_(rt) {}
  Object* object(std::string_view path) const override { return rt_.findPath(path); }
  const Template* templateNamed(std::string_view name) const override { return rt_.templateNamed(name); }
  int layerNamed(std::string_view name) const override { return rt_.layerNamed(name); }
  const std::filesystem::path& assets() const override { return rt_.options().assets; }

 private:
  Runtime& rt_;
};

}  // namespace

void Codec<ButtonBinding>::load(ButtonBinding& v, const Json& j, const LoadContext& ctx) {
  if (!j.is_object())
    throw FieldError("expected a binding { \"object\": ..., \"component\": ..., \"operation\": ... }, got " +
                     describeJson(j));
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : kBindingKeys) known |= key == k;
    if (!known)
      throw FieldError("unknown key " + inQuotes(key) +
                       " in a binding (it may hold \"object\", \"component\", \"operation\", \"argument\")");
  }
  // Starting from a blank binding drops a target, call or argument left from an earlier load, so a
  // later throw cannot leave old pointers beside new texts.
  v = ButtonBinding();
  v.object = textKey(j, "object");
  v.component = textKey(j, "component");
  v.operation = textKey(j, "operation");

  Object* o = ctx.object(v.object);
  if (!o) throw FieldError("no object " + inQuotes(v.object) + " here");
  Component* target = nullptr;
  for (auto& c : o->components())
    if (c->type().name == v.component) {
      target = c.get();
      break;
    }
  if (!target) throw FieldError("object " + inQuotes(v.object) + " has no component " + v.component);
  const OperationInfo* op = target->type().operation(v.operation);
  if (!op)
    throw FieldError("no operation " + inQuotes(v.operation) + " on " + v.component + " of " + inQuotes(v.object) + " (" +
                     operationList(target->type()) + ")");
  // A key present with null counts as given: it satisfies an operation that takes an argument and
  // is refused by one that does not.
  const bool given = j.contains("argument");
  if (op->takesArgument && !given)
    throw FieldError("operation " + inQuotes(v.operation) + " of " + v.component + " takes an argument: give it as \"argument\"");
  if (!op->takesArgument && given)
    throw FieldError("operation " + inQuotes(v.operation) + " of " + v.component + " takes no argument");
  // Copied out of j to outlive it. Copies of the binding share the one value, which is const so
  // that none can alter it for the others.
  v.argument = given ? std::make_shared<const Json>(j["argument"]) : nullptr;
  v.target = Ref<Component>(target);
  v.call = op;
}

void Codec<ButtonBinding>::save(const ButtonBinding& v, Json& out) {
  // A live target is asked for its path; without one the text as loaded is written back.
  out = {{"object", v.target ? v.target->object().path() : v.object},
         {"component", v.component},
         {"operation", v.operation}};
  if (v.argument) out["argument"] = *v.argument;
}

void Button::describe(Fields<Button>& f) {
  f.field("interactable", &Button::interactable_)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("sprite", &Button::sprite)
      .field("onClick", &Button::onClick)
      .field("gamepadStart", &Button::gamepadStart)
      .field("focusable", &Button::focusable)
      .field("cancel", &Button::cancel)
      .state("pressed", [](const Button& b) { return Json(b.pressed()); });
}

bool Button::click() {
  if (!interactable_ || !object().active()) return false;
  RunningScene scene(runtime());
  for (const ButtonBinding& b : onClick) {
    Component* target = b.target.get();
    const std::string what = b.operation + " of " + b.component + " on " + inQuotes(b.object);
    // The target may have gone since loading, perhaps through an earlier binding of this same
    // click, so it is fetched afresh for each one.
    if (!target || !b.call) {
      Log::warning("Button " + inQuotes(object().path()) + ": " + what + " is gone");
      continue;
    }
    try {
      b.call->call(*target, b.argument ? *b.argument : Json(), &scene);
    } catch (const std::exception& e) {
      Log::error("Button " + inQuotes(object().path()) + ": " + what + " failed: " + e.what());
    }
  }
  // True means the click was accepted, even when bindings were skipped or failed.
  return true;
}

Color Button::stateColor() const {
  // Disabled wins over pressed: turning the button off under a held finger changes its colour,
  // though the press is still counted.
  if (!interactable_) return disabledColor;
  return pressed() ? pressedColor : normalColor;
}

void Button::drawUi(Renderer& r) {
  const Rect rect = widgetRect(object());
  drawImage(r, sprite, rect, stateColor());
  if (focusedObject(runtime()) != &object()) return;
  // Grown by the gap on all four sides: a 100 by 40 button at (10, 10) gets a 112 by 52 ring at
  // (4, 4).
  const Rect ring{rect.x - kFocusGap, rect.y - kFocusGap, rect.w + 2 * kFocusGap, rect.h + 2 * kFocusGap};
  r.strokeRect(ring, kFocusColor, kFocusThickness);
}

KAGE_REGISTER(Button)

}  // namespace kage
