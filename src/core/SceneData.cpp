/*
 * Turns parsed JSON into staged object trees in two passes. The first walks the data depth first,
 * making, parenting and placing objects and attaching their components, but it only queues the
 * component fields. The second, loadPending(), loads that queue once the whole tree stands, so a
 * field may name an object that comes later in the data. Queued fields remember the scope their
 * paths resolve in and point into the JSON, which must therefore outlive the build call.
 */
#include "core/SceneData.h"

#include <algorithm>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/DataFile.h"
#include "core/Runtime.h"

namespace kage {

using nlohmann::json;

json readJsonFile(const std::filesystem::path& file) {
  // Rewrapped so that callers have a single error type to catch for scene data.
  try {
    return readJsonData(file, kMaxSceneFileBytes);
  } catch (const DataError& e) {
    throw SceneDataError(e.what());
  }
}

// Where paths are resolved: a scene's top-level objects, or a template
// copy's root.
struct SceneBuilder::Scope : LoadContext {
  Runtime* runtime = nullptr;
  std::filesystem::path file;
  // Filled as each top-level build returns, so the list is complete only when loadPending() runs.
  std::vector<Object*> roots;
  // Once set, paths start here and roots is not consulted.
  Object* templateRoot = nullptr;

  // "Canvas/Pause/Continue" picks the root named "Canvas" and hands "Pause/Continue" to its
  // find(). The first root with the name decides: if the rest is not under it, a later root of the
  // same name is not tried.
  Object* object(std::string_view path) const override {
    if (templateRoot) return templateRoot->find(path);
    auto slash = path.find('/');
    std::string_view top = path.substr(0, slash);
    for (Object* r : roots)
      if (r->name() == top)
        return slash == std::string_view::npos ? r : r->find(path.substr(slash + 1));
    return nullptr;
  }
  const Template* templateNamed(std::string_view name) const override {
    return runtime->loadTemplate(name);
  }
  int layerNamed(std::string_view name) const override { return runtime->layerNamed(name); }
  const std::filesystem::path& assets() const override { return runtime->options().assets; }
};

// One field waiting for the second pass. The pointers own nothing: scopes and objects sit behind
// unique_ptr, so they stay put while the builder's vectors grow.
struct SceneBuilder::PendingField {
  Component* component;
  const FieldInfo* field;
  const json* value;
  Scope* scope;
  Object* object;
};

SceneBuilder::SceneBuilder(Runtime& runtime) : runtime_(runtime) {}
// Defined here because Scope and PendingField are incomplete types in the header.
SceneBuilder::~SceneBuilder() = default;

std::vector<std::unique_ptr<Object>> SceneBuilder::take() { return std::move(staged_); }

std::string SceneBuilder::where(const Scope& scope, const Object& object) const {
  return scope.file.string() + ": object \"" + quoteText(object.path()) + "\"";
}

void SceneBuilder::buildScene(const json& objects, const std::filesystem::path& file) {
  auto& scope = *scopes_.emplace_back(std::make_unique<Scope>());
  scope.runtime = &runtime_;
  scope.file = file;
  if (!objects.is_array()) throw SceneDataError(file.string() + ": \"objects\" must be a list");
  for (auto& spec : objects) scope.roots.push_back(&build(spec, nullptr, scope));
  loadPending();
}

Object& SceneBuilder::buildTemplate(const Template& t) {
  auto& scope = *scopes_.emplace_back(std::make_unique<Scope>());
  scope.runtime = &runtime_;
  scope.file = t.file;
  expanding_.push_back(t.name);
  Object& root = build(*t.root, nullptr, scope);
  expanding_.pop_back();
  // Must be set before loadPending(), whose field loads are what resolve paths against it.
  scope.templateRoot = &root;
  loadPending();
  return root;
}

namespace {

// What an object is called when its data gives no name.
constexpr const char* kDefaultName = "Object";

// How deep objects may nest, counting the objects of the templates they copy.
constexpr int kMaxObjectDepth = 256;

// Shared by plain objects and template copies, so both refuse the same misspelt keys.
const std::vector<std::string> kObjectKeys = {"name",       "tag",      "layer",    "active",  "position",
                                              "rotation",   "components", "children", "template"};

// Satisfies the codec interface for an object's own plain values, which have nothing to look up.
struct NoScope : LoadContext {
  Object* object(std::string_view) const override { return nullptr; }
  const Template* templateNamed(std::string_view) const override { return nullptr; }
  int layerNamed(std::string_view) const override { return -1; }
  const std::filesystem::path& assets() const override { return path; }
  std::filesystem::path path;
};

// Name, tag, shown state, position and rotation. A bad value names the
// object as it is called by then: by the default name when its own is bad.
void placeFrom(Object& o, const json& spec, const std::filesystem::path& file) {
  const NoScope none;
  // The value argument selects the codec by its type and receives the result; set runs only after
  // loading and the range check succeed. A missing key changes nothing, which is how a template
  // copy keeps the template's values.
  auto read = [&](const char* key, auto value, auto set, const Range* range = nullptr) {
    auto it = spec.find(key);
    if (it == spec.end()) return;
    try {
      Codec<decltype(value)>::load(value, *it, none);
      if constexpr (!std::is_same_v<decltype(value), std::string> && !std::is_same_v<decltype(value), bool>)
        if (range) checkRange(value, *range);
    } catch (const FieldError& e) {
      throw SceneDataError(file.string() + ": object \"" + quoteText(o.path()) + "\": field \"" + key + "\": " + e.what());
    }
    set(value);
  };
  read("name", std::string(), [&](const std::string& v) { o.setName(v); });
  read("tag", std::string(), [&](const std::string& v) { o.setTag(v); });
  read("active", true, [&](bool v) { o.setActive(v); });
  read("position", Vec3(), [&](Vec3 v) { o.setLocalPosition(v); }, &fit::kPosition);
  read("rotation", 0.0f, [&](float v) { o.setLocalRotation(v); }, &fit::kAngle);
}

// The layer field: a layer's name, or its number from 0 to 31.
int layerOf(Runtime& runtime, const json& l, const std::string& here) {
  // -1 means not found. The number 31 is accepted, while 32, -1 and 3.0 (not an integer in JSON
  // terms) all leave it at -1 and end in the error below.
  int layer = -1;
  if (l.is_string())
    layer = runtime.layerNamed(l.get<std::string>());
  else if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() <= 31)
    layer = static_cast<int>(l.get<long long>());
  if (layer < 0) throw SceneDataError(here + ": field \"layer\": no layer " + quoteJson(l) + " in layers.json");
  return layer;
}

// Counts the parent and its ancestors, so a null parent gives 0.
int depthOf(const Object* parent) {
  int depth = 0;
  for (const Object* p = parent; p; p = p->parent()) ++depth;
  return depth;
}

}  // namespace

Object& SceneBuilder::build(const json& spec, Object* parent, Scope& scope) {
  // A parent on level 255 may still take a child, on level 256; a parent on level 256 may not.
  // Template copies pass their parent along, so nesting through templates counts too and recursion
  // stays bounded.
  if (depthOf(parent) >= kMaxObjectDepth)
    throw SceneDataError(scope.file.string() + ": objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                         " levels");
  if (!spec.is_object())
    throw SceneDataError(scope.file.string() + ": an object must be written as { ... }, got " + describeJson(spec));
  if (spec.contains("template")) return buildFromTemplate(spec, parent, scope);

  auto owned = runtime_.makeObject(kDefaultName);
  Object& o = *owned;
  // Staged before its children are built, so parents precede their descendants in the list.
  staged_.push_back(std::move(owned));
  // Parented before being placed, so the position and rotation are set relative to this parent and
  // errors show the full path.
  if (parent) o.setParent(parent);
  placeFrom(o, spec, scope.file);
  std::string here = where(scope, o);

  for (auto& [key, value] : spec.items()) {
    bool known = false;
    for (auto& k : kObjectKeys) known |= k == key;
    if (!known) throw SceneDataError(here + ": unknown key \"" + quoteText(key) + "\"");
  }
  if (spec.contains("layer")) o.setLayer(layerOf(runtime_, spec["layer"], here));
  if (spec.contains("components")) applyComponents(o, spec["components"], scope, false);
  if (spec.contains("children")) {
    if (!spec["children"].is_array()) throw SceneDataError(here + ": \"children\" must be a list");
    for (auto& child : spec["children"]) build(child, &o, scope);
  }
  return o;
}

// A template copy inside a scene or another template: the template's own
// data resolves its paths in a scope of its own; the overrides written here
// resolve in the enclosing scope.
Object& SceneBuilder::buildFromTemplate(const json& spec, Object* parent, Scope& scope) {
  std::string here = scope.file.string();
  if (!spec["template"].is_string()) throw SceneDataError(here + ": \"template\" must be a template name");
  std::string name = spec["template"].get<std::string>();
  const Template* t = runtime_.loadTemplate(name);
  if (!t) throw SceneDataError(here + ": no template \"" + quoteText(name) + "\" in templates/");
  // A template that copies itself, directly or through others, would
  // never end: named with the whole chain.
  if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end()) {
    std::string chain;
    for (auto& n : expanding_) chain += "\"" + n + "\" -> ";
    throw SceneDataError(here + ": the templates copy each other: " + chain + "\"" + name + "\"");
  }

  auto& inner = *scopes_.emplace_back(std::make_unique<Scope>());
  inner.runtime = &runtime_;
  inner.file = t->file;
  expanding_.push_back(name);
  // This queues the template's own fields ahead of the overrides below. The queue loads in order,
  // so an override of the same field is written last and wins.
  Object& root = build(*t->root, parent, inner);
  expanding_.pop_back();
  inner.templateRoot = &root;
  here = where(scope, root);

  for (auto& [key, value] : spec.items()) {
    bool known = false;
    for (auto& k : kObjectKeys) known |= k == key;
    if (!known) throw SceneDataError(here + ": unknown key \"" + quoteText(key) + "\"");
  }
  // Errors from here on name the file holding the override, not the template's file.
  placeFrom(root, spec, scope.file);
  // Taken again because the override may have renamed the root.
  here = where(scope, root);
  if (spec.contains("layer")) root.setLayer(layerOf(runtime_, spec["layer"], here));
  if (spec.contains("components")) applyComponents(root, spec["components"], scope, true);
  if (spec.contains("children")) {
    if (!spec["children"].is_array()) throw SceneDataError(here + ": \"children\" must be a list");
    for (auto& child : spec["children"]) build(child, &root, scope);
  }
  return root;
}

void SceneBuilder::applyComponents(Object& o, const json& list, Scope& scope, bool overriding) {
  std::string here = where(scope, o);
  if (!list.is_array()) throw SceneDataError(here + ": \"components\" must be a list");
  for (auto& spec : list) {
    if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string())
      throw SceneDataError(here + ": a component must be written as { \"type\": NAME, ... }");
    std::string typeName = spec["type"].get<std::string>();
    const ComponentType* type = Registry::find(typeName);
    if (!type) throw SceneDataError(here + ": unknown component \"" + quoteText(typeName) + "\"");

    // An override of a template's component changes the first component of
    // that type; anything else adds one.
    Component* c = nullptr;
    if (overriding)
      for (auto& existing : o.components())
        if (&existing->type() == type) {
          c = existing.get();
          break;
        }
    if (!c) c = &o.addComponent(type->make());

    for (auto& [key, value] : spec.items()) {
      if (key == "type") continue;
      const FieldInfo* f = type->field(key);
      if (!f) throw SceneDataError(here + ": component \"" + typeName + "\": unknown field \"" + quoteText(key) + "\"");
      if (!f->sceneData || !f->loader)
        throw SceneDataError(here + ": component \"" + typeName + "\": field \"" + key +
                             "\" is kept by the game and cannot be set in scene data");
      // &value is the address of the element inside the JSON, not of a loop copy.
      pending_.push_back({c, f, &value, &scope, &o});
    }
  }
}

void SceneBuilder::loadPending() {
  // Moved to a local so that the member queue is empty even if a field throws.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& p : pending) {
    // Builds the message only on failure, from the object's path at that moment.
    auto fault = [&](const char* why) {
      return SceneDataError(where(*p.scope, *p.object) + ": component \"" + p.component->type().name + "\": field \"" +
                            p.field->name + "\": " + why);
    };
    try {
      p.field->load(*p.component, *p.value, *p.scope);
    } catch (const FieldError& e) {
      throw fault(e.what());
    } catch (const SceneDataError& e) {
      throw fault(e.what());
    } catch (const std::exception& e) {
      // A codec that reads past what it checked: still this field's fault.
      throw fault(e.what());
    }
  }
}

}  // namespace kage
