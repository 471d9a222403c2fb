#include "core/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Log.h"
#include "core/DataFile.h"
#include "core/SceneData.h"
#include "core/View.h"

namespace kage {
namespace {

// See Runtime::Runtime.
constexpr std::size_t kFrameListRoom = 256;

// Runtimes in the order they were made; the newest is the current one.
// Tests make one inside another, and may drop them in any order.
std::vector<Runtime*>& runtimes() {
  static std::vector<Runtime*> all;
  return all;
}
Runtime* g_current = nullptr;
// Object ids are numbered across every runtime of the process, so that an
// id alone says which object, and so which runtime, it is.
std::atomic<ObjectId> g_nextId{1};

std::uint64_t nextSerial() {
  static std::uint64_t next = 0;
  return ++next;
}

// Scene and template names become paths under assets/: plain names and
// sub-folders only.
bool safeAssetName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    auto part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

template <class F>
void forSubtree(Object& root, F&& f) {
  f(root);
  // Children may be added by the hooks f runs; walk by index.
  for (std::size_t i = 0; i < root.children().size(); ++i) forSubtree(*root.children()[i], f);
}

}  // namespace

// A reference reads its object wherever it lives, the current runtime
// first; no other runtime can hold that id.
Object* liveObject(ObjectId id) {
  if (!g_current) return nullptr;
  if (Object* o = g_current->objectById(id)) return o;
  for (Runtime* r : runtimes())
    if (r != g_current)
      if (Object* o = r->objectById(id)) return o;
  return nullptr;
}

Runtime::Runtime(Options options) : options_(std::move(options)), serial_(nextSerial()) {
  // Room for a busy frame's removals and first frames from the start, so
  // that steady frames do not grow them.
  for (auto* list : {&removeNow_, &doomedScratch_}) list->reserve(kFrameListRoom);
  for (auto* list : {&awaitingFirstFrame_, &dueScratch_}) list->reserve(kFrameListRoom);
  runtimes().push_back(this);
  g_current = this;
  simulation_ = Simulation::make(*this);
  readLayers();
  readBuildList();
}

Runtime::~Runtime() {
  routines_.clear();
  // Tear the scene down with its removal hooks, children before the root
  // object list is dropped, so that facilities release what they hold.
  for (auto& o : objects_) o->kept_ = false;
  unloadScene();
  simulation_.reset();
  auto& all = runtimes();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  g_current = all.empty() ? nullptr : all.back();
}

Runtime& Runtime::current() {
  assert(g_current && "no runtime");
  return *g_current;
}

Runtime* Runtime::currentOrNull() { return g_current; }

void Runtime::readLayers() {
  layers_ = {"Default"};
  auto file = options_.assets / "layers.json";
  if (!pathExists(file)) return;
  try {
    auto j = readJsonFile(file);
    if (!j.is_array() || j.size() > 32) throw SceneDataError(file.string() + ": expected a list of up to 32 layer names");
    layers_.clear();
    for (auto& n : j) {
      if (!n.is_string()) throw SceneDataError(file.string() + ": layer names must be texts");
      layers_.push_back(n.get<std::string>());
    }
  } catch (const SceneDataError& e) {
    Log::error(e.what());
  }
}

void Runtime::readBuildList() {
  auto file = options_.assets / "scenes" / "build.json";
  if (!pathExists(file)) return;
  try {
    auto j = readJsonFile(file);
    if (!j.is_array()) throw SceneDataError(file.string() + ": expected a list of scene names");
    for (auto& n : j) {
      if (!n.is_string()) throw SceneDataError(file.string() + ": scene names must be texts");
      buildList_.push_back(n.get<std::string>());
    }
  } catch (const SceneDataError& e) {
    Log::error(e.what());
  }
}

int Runtime::layerNamed(std::string_view name) const {
  for (std::size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return static_cast<int>(i);
  return -1;
}

std::string Runtime::layerName(int layer) const {
  if (layer >= 0 && static_cast<std::size_t>(layer) < layers_.size()) return layers_[static_cast<std::size_t>(layer)];
  return std::to_string(layer);
}

int Runtime::sceneIndex() const {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == sceneName_) return static_cast<int>(i);
  return -1;
}

// ---- Scenes ---------------------------------------------------------------

void Runtime::loadScene(std::string_view name) {
  pendingScene_ = std::string(name);
  pendingLoad_ = true;
}

void Runtime::loadScene(int buildIndex) {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= buildList_.size()) {
    Log::error("No scene at build index " + std::to_string(buildIndex));
    return;
  }
  loadScene(buildList_[static_cast<std::size_t>(buildIndex)]);
}

bool Runtime::loadSceneNow(std::string_view name) {
  if (!safeAssetName(name)) {
    lastError_ = "\"" + quoteText(name) + "\" is not a scene name";
    Log::error(lastError_);
    return false;
  }
  return loadSceneFile(options_.assets / "scenes" / (std::string(name) + ".json"), std::string(name));
}

bool Runtime::loadSceneFileNow(const std::filesystem::path& file) {
  return loadSceneFile(file, file.stem().string());
}

bool Runtime::loadSceneFile(const std::filesystem::path& file, const std::string& name) {
  SceneBuilder builder(*this);
  Vec2 gravity{0, -9.81f};
  try {
    if (!pathExists(file)) throw SceneDataError(file.string() + ": no such scene");
    auto scene = readJsonFile(file);
    if (!scene.is_object()) throw SceneDataError(file.string() + ": a scene must be written as { \"objects\": [...] }");
    for (auto& [key, value] : scene.items())
      if (key != "objects" && key != "gravity" && key != "name")
        throw SceneDataError(file.string() + ": unknown key \"" + key + "\"");
    if (scene.contains("gravity")) {
      struct : LoadContext {
        Object* object(std::string_view) const override { return nullptr; }
        const Template* templateNamed(std::string_view) const override { return nullptr; }
        int layerNamed(std::string_view) const override { return -1; }
        const std::filesystem::path& assets() const override { return p; }
        std::filesystem::path p;
      } none;
      try {
        Codec<Vec2>::load(gravity, scene["gravity"], none);
        checkRange(gravity, fit::kGravity);
      } catch (const FieldError& e) {
        throw SceneDataError(file.string() + ": \"gravity\": " + e.what());
      }
    }
    builder.buildScene(scene.value("objects", nlohmann::json::array()), file);
  } catch (const SceneDataError& e) {
    lastError_ = e.what();
    Log::error(lastError_);
    return false;
  } catch (const std::exception& e) {
    // Data read past its checks is bad data all the same, not a crash; the
    // running scene stays as it is.
    lastError_ = file.string() + ": " + e.what();
    Log::error(lastError_);
    return false;
  }

  unloadScene();
  sceneName_ = name;
  simulation_->setGravity(gravity);
  auto staged = builder.take();
  std::vector<Object*> roots;
  for (auto& o : staged)
    if (!o->parent()) roots.push_back(o.get());
  // What is left after the unload was kept across it; it joins the new
  // scene after the scene's own objects (see keepAcrossLoads).
  const auto carried = static_cast<std::ptrdiff_t>(objects_.size());
  const auto carriedWaiting = static_cast<std::ptrdiff_t>(awaitingFirstFrame_.size());
  commit(std::move(staged));
  std::rotate(objects_.begin(), objects_.begin() + carried, objects_.end());
  for (Object* r : roots) markBuilt(*r);
  // Every creation step of the scene runs before any first-frame step.
  for (Object* r : roots) runCreation(*r);
  std::rotate(awaitingFirstFrame_.begin(), awaitingFirstFrame_.begin() + carriedWaiting, awaitingFirstFrame_.end());
  // Progress, not news: for --verbose (a normal start prints nothing).
  Log::debug("Scene \"" + name + "\" loaded");
  return true;
}

void Runtime::unloadScene() {
  std::vector<Object*> doomed;
  for (auto& o : objects_)
    if (!o->parent() && !o->kept_) doomed.push_back(o.get());
  for (Object* o : doomed) destroy(*o);
  sweep();
  removeLater_.clear();
  removeNow_.clear();
}

void Runtime::commit(std::vector<std::unique_ptr<Object>> staged) {
  for (auto& o : staged) indexObject(std::move(o));
}

void Runtime::indexObject(std::unique_ptr<Object> object) {
  byId_[object->id()] = object.get();
  objects_.push_back(std::move(object));
}

std::unique_ptr<Object> Runtime::makeObject(std::string name) {
  return std::make_unique<Object>(*this, g_nextId++, std::move(name));
}

// ---- Objects --------------------------------------------------------------

Object& Runtime::createObject(std::string name, Object* parent) {
  auto owned = makeObject(std::move(name));
  Object& o = *owned;
  if (parent) o.setParent(parent);
  indexObject(std::move(owned));
  o.built_ = true;
  return o;
}

const Template* Runtime::loadTemplate(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
  if (!safeAssetName(name)) return nullptr;
  auto file = options_.assets / "templates" / (std::string(name) + ".json");
  if (!pathExists(file)) return nullptr;
  auto t = std::make_unique<Template>();
  t->name = std::string(name);
  t->file = file;
  t->root = std::make_shared<const nlohmann::json>(readJsonFile(file));
  return templates_.emplace(std::string(name), std::move(t)).first->second.get();
}

const Template* Runtime::templateNamed(std::string_view name) {
  try {
    const Template* t = loadTemplate(name);
    if (!t) Log::error("No template \"" + std::string(name) + "\"");
    return t;
  } catch (const std::exception& e) {
    Log::error(e.what());
    return nullptr;
  }
}

Object* Runtime::instantiate(TemplateRef t, Vec3 position) {
  if (!t) {
    Log::error("Copy of an empty template field");
    return nullptr;
  }
  return instantiate(*t, position);
}

Object* Runtime::instantiate(const Template& t, Vec3 position) {
  SceneBuilder builder(*this);
  Object* root = nullptr;
  try {
    root = &builder.buildTemplate(t);
  } catch (const SceneDataError& e) {
    Log::error(e.what());
    return nullptr;
  } catch (const std::exception& e) {
    Log::error(t.file.string() + ": " + e.what());
    return nullptr;
  }
  // A copy stands where it is put, upright, whatever its template says.
  root->setLocalPosition(position);
  root->setLocalRotation(0);
  commit(builder.take());
  markBuilt(*root);
  runCreation(*root);
  return root;
}

void Runtime::remove(Object& object, double delaySeconds) {
  if (delaySeconds <= 0) {
    if (!object.removed_) {
      object.removed_ = true;
      removeNow_.push_back(object.id());
    }
    return;
  }
  removeLater_.push_back({object.id(), time_.now() + delaySeconds});
}

void Runtime::keepAcrossLoads(Object& object) {
  Object* top = &object;
  while (top->parent()) top = top->parent();
  top->kept_ = true;
}

Object* Runtime::find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->name() == name && o->active()) return o.get();
  return nullptr;
}

Object* Runtime::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->tag() == tag && o->active()) return o.get();
  return nullptr;
}

std::vector<Object*> Runtime::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o->tag() == tag && o->active()) out.push_back(o.get());
  return out;
}

Object* Runtime::findPath(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view top = path.substr(0, slash);
  for (auto& o : objects_)
    if (!o->parent() && o->name() == top)
      if (Object* found = slash == std::string_view::npos ? o.get() : o->find(path.substr(slash + 1))) return found;
  return nullptr;
}

Object* Runtime::objectById(ObjectId id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

// ---- Lifecycle --------------------------------------------------------------

template <class Hook>
void Runtime::call(Component& c, const char* hook, Hook&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::error(std::string(hook) + " of " + c.type().name + " on \"" + c.object().path() + "\" failed: " + e.what());
  }
}

// Creation steps still owed in a subtree: those of the shown objects whose
// components have not been created. Hidden objects wait to be shown.
void Runtime::runCreation(Object& root) {
  forSubtree(root, [&](Object& o) {
    if (!o.active()) return;
    for (std::size_t i = 0; i < o.components().size(); ++i) {
      Component& c = *o.components()[i];
      if (c.created_) continue;
      c.created_ = true;
      call(c, "onCreate", [&] { c.onCreate(); });
      awaitingFirstFrame_.push_back(&c);
      enlist(c);
    }
  });
}

void Runtime::markBuilt(Object& root) {
  forSubtree(root, [](Object& o) { o.built_ = true; });
}

void Runtime::componentAdded(Object& object, Component& component) {
  if (!object.built_ || !object.active()) return;
  component.created_ = true;
  call(component, "onCreate", [&] { component.onCreate(); });
  awaitingFirstFrame_.push_back(&component);
  enlist(component);
}

// The frame loop's lists by type follow the components in view: a created
// component of a shown object is on them, from its creation or showing to
// its hiding or removal. Nothing scans for them per frame.
void Runtime::enlist(Component& c) {
  if (auto* control = dynamic_cast<OnScreenControl*>(&c))
    if (std::find(controls_.begin(), controls_.end(), control) == controls_.end()) controls_.push_back(control);
  if (dynamic_cast<Clickable*>(&c))
    if (std::find(clickables_.begin(), clickables_.end(), &c) == clickables_.end()) clickables_.push_back(&c);
  if (auto* view = dynamic_cast<View*>(&c))
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void Runtime::delist(Component& c) {
  if (auto* control = dynamic_cast<OnScreenControl*>(&c))
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  if (dynamic_cast<Clickable*>(&c)) clickables_.erase(std::remove(clickables_.begin(), clickables_.end(), &c), clickables_.end());
  if (auto* view = dynamic_cast<View*>(&c)) views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void Runtime::objectShown(Object& object) {
  forSubtree(object, [&](Object& o) {
    if (!o.active()) return;
    for (std::size_t i = 0; i < o.components().size(); ++i) {
      Component& c = *o.components()[i];
      if (!c.created_) continue;
      enlist(c);
      call(c, "onShow", [&] { c.onShow(); });
    }
  });
  runCreation(object);
}

void Runtime::objectHidden(Object& object) {
  forSubtree(object, [&](Object& o) {
    // Only the part of the subtree that was shown until now goes out of view.
    for (const Object* p = &o; p != &object; p = p->parent())
      if (!p->activeSelf()) return;
    for (std::size_t i = 0; i < o.components().size(); ++i) {
      Component& c = *o.components()[i];
      if (!c.created_) continue;
      delist(c);
      call(c, "onHide", [&] { c.onHide(); });
    }
  });
}

void Runtime::startRoutine(Component& owner, Routine routine) {
  if (routine.done()) return;
  routines_.push_back({&owner.object(), time_.frame(), std::move(routine)});
}

void Runtime::onPhase(Phase phase, PhaseHook hook) {
  hooks_[phase].push_back(std::make_unique<PhaseHook>(std::move(hook)));
}

// ---- The frame ----------------------------------------------------------------

void Runtime::frame(double realSeconds) {
  double unscaled = std::clamp(realSeconds, 0.0, Time::kMaxFrame);
  time_.frame_ += 1;
  time_.unscaled_ = unscaled;
  time_.unscaledNow_ += unscaled;
  time_.delta_ = unscaled * time_.scale_;
  time_.now_ += time_.delta_;
  Log::setFrame(time_.frame_);

  // 1. input
  runHooks(Phase::Input);
  input_.beginFrame(controls_);
  runHooks(Phase::Latched);

  // 2. first frames
  runFirstFrames();
  // 3. fixed steps
  runFixedSteps();
  // 4. per-frame hooks
  runFrameHooks();
  // 5. routines
  runRoutines();
  // 6. render
  runHooks(Phase::Render);
  // 7. end of frame
  endFrame();
}

// By index: a hook may add hooks; they run from the next frame on.
void Runtime::runHooks(Phase phase) {
  auto& list = hooks_[phase];
  std::size_t count = list.size();
  // Each hook is held on its own, so it stays put while the list grows.
  for (std::size_t i = 0; i < count; ++i) (*list[i])();
}

// The lists below are swapped with kept ones rather than moved out, so that
// their storage is reused and a steady frame allocates nothing.
void Runtime::runFirstFrames() {
  std::vector<Component*>& due = dueScratch_;
  due.clear();
  due.swap(awaitingFirstFrame_);
  for (Component* c : due) {
    // A hidden object's first frame waits until it is shown.
    if (!c->object().active()) {
      awaitingFirstFrame_.push_back(c);
      continue;
    }
    c->started_ = true;
    call(*c, "onFirstFrame", [&] { c->onFirstFrame(); });
  }
}

// Every started component of a shown object, in scene order. Objects and
// components made during the walk have not started, so it stops at the count
// it began with.
template <class Hook>
void Runtime::forEachStarted(const char* name, bool Component::*has, Hook&& hook) {
  std::size_t count = objects_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Object& o = *objects_[i];
    if (!o.active()) continue;
    for (std::size_t k = 0; k < o.components().size(); ++k) {
      Component& c = *o.components()[k];
      if (c.started_ && c.*has) call(c, name, [&] { hook(c); });
    }
  }
}

void Runtime::runFixedSteps() {
  time_.fixedDebt_ += time_.delta_;
  constexpr double kTolerance = 1e-9;
  while (time_.fixedDebt_ + kTolerance >= Time::kFixedStep) {
    time_.fixedDebt_ -= Time::kFixedStep;
    time_.inFixed_ = true;
    forEachStarted("onFixedStep", &Component::fixed_, [](Component& c) { c.onFixedStep(); });
    simulation_->step(Time::kFixedStep);
    deliverContacts();
    time_.inFixed_ = false;
  }
}

void Runtime::deliverContacts() {
  simulation_->forEachContactBegun([this](const ContactSide& a, const ContactSide& b) {
    deliver(a, b);
    deliver(b, a);
  });
}

// Both the collider's own object and the object of the body it belongs to
// hear of the contact.
void Runtime::deliver(const ContactSide& own, const ContactSide& other) {
  Contact contact;
  contact.collider = other.collider;
  contact.object = other.object;
  contact.tag = other.object->tag();
  contact.isTrigger = other.isTrigger;
  contact.own = own.collider;
  Object* targets[2] = {own.object, own.bodyObject};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  for (Object* t : targets) {
    if (!t || !t->active()) continue;
    for (std::size_t k = 0; k < t->components().size(); ++k) {
      Component& c = *t->components()[k];
      if (c.created_) call(c, "onTrigger", [&] { c.onTrigger(contact); });
    }
  }
}

void Runtime::runFrameHooks() {
  forEachStarted("onFrame", &Component::framed_, [](Component& c) { c.onFrame(); });
}


void Runtime::runRoutines() {
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // By index, not by reference: a routine that starts another one grows
    // the list while it runs.
    if (routines_[i].startFrame == time_.frame()) continue;  // started this frame: it ran up to its first wait already
    Object* owner = routines_[i].owner.get();
    if (!owner || !owner->active()) continue;
    try {
      routines_[i].routine.step(time_.delta_);
    } catch (const std::exception& e) {
      Log::error("A routine of \"" + owner->path() + "\" failed: " + e.what());
      routines_[i].routine = Routine();
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return r.routine.done(); }),
                  routines_.end());
}

void Runtime::endFrame() {
  for (auto& r : removeLater_)
    if (time_.now() + 1e-9 >= r.due) {
      if (Object* o = objectById(r.id); o && !o->removed_) {
        o->removed_ = true;
        removeNow_.push_back(r.id);
      }
      r.id = 0;
    }
  removeLater_.erase(std::remove_if(removeLater_.begin(), removeLater_.end(), [](auto& r) { return r.id == 0; }),
                     removeLater_.end());

  std::vector<ObjectId>& doomed = doomedScratch_;
  doomed.clear();
  doomed.swap(removeNow_);
  for (ObjectId id : doomed)
    if (Object* o = objectById(id)) destroy(*o);
  if (!doomed.empty()) sweep();

  if (pendingLoad_) {
    pendingLoad_ = false;
    loadSceneNow(pendingScene_);
  }
}

// Destroys an object and its subtree: removal hooks first (children before
// parents); the objects themselves go at the next sweep().
void Runtime::destroy(Object& root) {
  // A removal hook may unload the scene, and so destroy within a destroy:
  // each depth has a list of its own, kept for the next time.
  if (subtrees_.size() <= destroyDepth_) subtrees_.emplace_back();
  std::vector<Object*>& subtree = subtrees_[destroyDepth_];
  subtree.clear();
  struct Depth {
    std::size_t& d;
    explicit Depth(std::size_t& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(destroyDepth_);
  forSubtree(root, [&](Object& o) { subtree.push_back(&o); });
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Object& o = **it;
    o.removed_ = true;
    for (std::size_t k = 0; k < o.components().size(); ++k) {
      Component& c = *o.components()[k];
      delist(c);
      if (c.created_) call(c, "onRemove", [&] { c.onRemove(); });
    }
  }
  if (root.parent()) {
    auto& siblings = root.parent()->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &root), siblings.end());
    root.parent_ = nullptr;
  }
  for (Object* o : subtree) {
    ObjectId id = o->id();
    awaitingFirstFrame_.erase(std::remove_if(awaitingFirstFrame_.begin(), awaitingFirstFrame_.end(),
                                             [o](Component* c) { return &c->object() == o; }),
                              awaitingFirstFrame_.end());
    for (auto& r : routines_)
      if (r.owner.id() == id) r.routine = Routine();
    byId_.erase(id);
    o->releaseSlot();
    o->dead_ = true;
  }
}

void Runtime::sweep() {
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->dead_; }), objects_.end());
}

}  // namespace kage
