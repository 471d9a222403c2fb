// Layer core/: the runtime every other layer builds on. It uses no other
// layer; physics and the view reach it through core/Simulation.h and
// core/View.h, which the layers above implement.
//
// The runtime: the frame loop, the scene graph and the facilities every
// component reaches through it (time, input, physics, log).
//
// One frame, in this order (the only place where the order is decided):
//
//   1. input: the window or the script feeds keys and controls; they latch,
//      and what reads the latched keys before any component (the widgets'
//      keyboard focus) runs
//   2. first-frame steps of the components created before this frame
//   3. fixed steps, one per 0.02 s of game time owed: every onFixedStep,
//      one physics step, then the trigger contacts, delivered to both sides
//   4. per-frame hooks (onFrame)
//   5. routines
//   6. render
//   7. end of frame: removals (with children), timed removals that fell due,
//      then a requested scene load
//
// Hooks run in scene order (the order objects were created, parents before
// children) and, on one object, in the order of its components.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/Input.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/Simulation.h"
#include "core/Template.h"
#include "core/Time.h"

namespace kage {

class Physics;
class Collider;
class View;

// A sound the game played, as recorded for tests and dumps.
struct PlayedSound {
  std::string clip;    // the clip's name
  std::string object;  // path of the object that played it ("" when free-standing)
  float volume = 1;
  long frame = 0;
  double time = 0;
};

class Runtime {
 public:
  struct Options {
    std::filesystem::path assets;   // the scene data: scenes/, templates/, layers.json...
    std::filesystem::path dataDir;  // where saved keys and the services keep their files
    bool autoplay = false;          // the game plays itself (kage --autoplay)
    // Whether soundsPlayed() keeps every sound played: tests and headless
    // runs that dump do; a game played for hours keeps nothing.
    bool recordSounds = true;
  };

  explicit Runtime(Options options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the game runs in: the newest one alive (a game has one;
  // tests may make several).
  static Runtime& current();
  static Runtime* currentOrNull();

  // A number that no other runtime of this process has had: what a
  // process-wide service keys its state for one game on.
  std::uint64_t serial() const { return serial_; }

  Time& time() { return time_; }
  Input& input() { return input_; }
  // The physics world of the scene (physics/Physics.h, which defines this).
  Physics& physics();
  Simulation& simulation() { return *simulation_; }
  const Options& options() const { return options_; }

  // ---- Scenes -----------------------------------------------------------
  // The scenes of assets/scenes/build.json, in order; index 0 starts the game.
  const std::vector<std::string>& buildList() const { return buildList_; }
  // Requests a load by name or build index; it happens at the end of the
  // frame. A scene whose data is bad does not start: the error is logged
  // and the current scene goes on.
  void loadScene(std::string_view name);
  void loadScene(int buildIndex);
  // Loads at once (start-up, tools, tests). Returns false, with the error in
  // the log and in lastError(), when the scene's data is bad.
  bool loadSceneNow(std::string_view name);
  bool loadSceneFileNow(const std::filesystem::path& file);
  const std::string& sceneName() const { return sceneName_; }
  int sceneIndex() const;
  const std::string& lastError() const { return lastError_; }

  // ---- Objects ----------------------------------------------------------
  Object& createObject(std::string name, Object* parent = nullptr);
  // A copy of a template at a position, with no rotation. Its creation steps
  // run at once; its first frame comes at the start of the next frame.
  // Returns nullptr (and logs) when the template's data is bad.
  Object* instantiate(const Template& t, Vec3 position);
  Object* instantiate(TemplateRef t, Vec3 position);
  // The template assets/templates/NAME.json (read once), or nullptr.
  const Template* templateNamed(std::string_view name);

  // Removes an object and its children at the end of this frame, or at the
  // end of the frame in which `delaySeconds` of game time have passed.
  void remove(Object& object, double delaySeconds = 0);
  // Keeps an object (a top-level one) and its children across scene loads.
  // A kept object joins each new scene after the scene's own objects: its
  // hooks run, and it draws, after theirs, and a first frame it still owes
  // comes after the first frames of the new scene (which set themselves up
  // there, as the kept object may read).
  void keepAcrossLoads(Object& object);

  // Lookups; all of them see shown objects only.
  Object* find(std::string_view name) const;
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  template <class T>
  T* findComponent() const;
  template <class T>
  std::vector<T*> findComponents() const;
  // By path from the top of the scene ("Canvas/Pause/Continue"), shown or not.
  Object* findPath(std::string_view path) const;

  Object* objectById(ObjectId id) const;
  // The components in view that a click can press (Clickable, core/Input.h):
  // created, on shown objects, in no set order. Kept as they are created,
  // shown, hidden and removed, so that keyboard focus need not search.
  const std::vector<Component*>& clickables() const { return clickables_; }
  // The views (core/View.h) in view, kept the same way, in no set order.
  const std::vector<View*>& views() const { return views_; }
  // Every object of the scene in scene order, shown or hidden.
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  // ---- Layers -----------------------------------------------------------
  int layerNamed(std::string_view name) const;
  std::string layerName(int layer) const;

  // ---- Frames -----------------------------------------------------------
  // Runs one frame that lasted `realSeconds` of real time.
  void frame(double realSeconds = Time::kDefaultFrame);
  // Input: before the input latches (feeding); Latched: right after it
  // (reading the frame's keys ahead of the components); Render.
  enum class Phase { Input, Latched, Render };
  using PhaseHook = std::function<void()>;
  // Lets the window, the script or a test act at a phase of every frame.
  void onPhase(Phase phase, PhaseHook hook);

  // Every sound played since the runtime began, when options().recordSounds.
  std::vector<PlayedSound>& soundsPlayed() { return sounds_; }
  bool recordingSounds() const { return options_.recordSounds; }

  // Used by Component::startRoutine.
  void startRoutine(Component& owner, Routine routine);
  // Used by Object when it is shown, hidden or given a component.
  void objectShown(Object& object);
  void objectHidden(Object& object);
  void componentAdded(Object& object, Component& component);
  // Used by the scene loader: a new object outside the scene, and a template
  // read from assets/templates (nullptr when there is no such file; a
  // SceneDataError when it is malformed).
  std::unique_ptr<Object> makeObject(std::string name);
  const Template* loadTemplate(std::string_view name);

 private:
  struct Removal {
    ObjectId id;
    double due;  // game time
  };
  struct RunningRoutine {
    ObjectRef owner;
    long startFrame;
    Routine routine;
  };

  bool loadSceneFile(const std::filesystem::path& file, const std::string& name);
  void unloadScene();
  void commit(std::vector<std::unique_ptr<Object>> staged);
  void runCreation(Object& root);
  void enlist(Component& c);
  void delist(Component& c);
  void markBuilt(Object& root);
  void runHooks(Phase phase);
  void runFirstFrames();
  void runFixedSteps();
  void deliverContacts();
  void deliver(const ContactSide& own, const ContactSide& other);
  template <class Hook>
  void call(Component& c, const char* hook, Hook&& fn);
  template <class Hook>
  void forEachStarted(const char* name, bool Component::*has, Hook&& hook);
  void runFrameHooks();
  void runRoutines();
  void endFrame();
  void destroy(Object& object);
  void sweep();
  void indexObject(std::unique_ptr<Object> object);
  void readBuildList();
  void readLayers();

  Options options_;
  std::uint64_t serial_;
  Time time_;
  Input input_;
  std::unique_ptr<Simulation> simulation_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::unordered_map<ObjectId, Object*> byId_;
  std::vector<Component*> awaitingFirstFrame_;
  // Kept storage for the frame's own lists (see runFirstFrames()).
  std::vector<Component*> dueScratch_;
  std::vector<ObjectId> doomedScratch_;
  std::vector<std::vector<Object*>> subtrees_;
  std::size_t destroyDepth_ = 0;
  std::vector<ObjectId> removeNow_;
  std::vector<Removal> removeLater_;
  std::vector<RunningRoutine> routines_;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
  std::vector<std::string> buildList_;
  std::vector<std::string> layers_;
  std::map<Phase, std::vector<std::unique_ptr<PhaseHook>>> hooks_;
  std::vector<PlayedSound> sounds_;
  std::string sceneName_;
  std::string pendingScene_;
  bool pendingLoad_ = false;
  std::string lastError_;
  // The on-screen controls and the clickables in view: created, on shown
  // objects (enlist()).
  std::vector<OnScreenControl*> controls_;
  std::vector<Component*> clickables_;
  std::vector<View*> views_;
};

template <class T>
T* Runtime::findComponent() const {
  for (auto& o : objects_)
    if (o->active())
      if (auto* t = o->get<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Runtime::findComponents() const {
  std::vector<T*> out;
  for (auto& o : objects_)
    if (o->active())
      for (T* t : o->getAll<T>()) out.push_back(t);
  return out;
}

}  // namespace kage
