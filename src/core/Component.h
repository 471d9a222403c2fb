// Components: the behaviours attached to objects. The runtime calls their
// hooks at fixed moments (Runtime.h has the frame order):
//
//   onCreate      when the object is created (scene load, template copy, or
//                 first shown), before any first-frame step of that load
//   onFirstFrame  at the start of the frame after creation
//   onFixedStep   every 0.02 s of game time, before the physics step
//   onTrigger     after a physics step, when another collider entered one of
//                 this object's trigger areas (or this object entered one)
//   onFrame       once per frame
//   onShow/onHide when the object, already created, is shown again or hidden
//                 (itself or through a parent)
//   onRemove      just before the object is destroyed
//
// A component class declares KAGE_COMPONENT(Name) in its body, lists its
// scene-data fields and button operations in a static describe() function,
// and registers with KAGE_REGISTER(Name) in its .cpp (see Fields.h).
#pragma once

#include <memory>
#include <string>

#include "core/Object.h"
#include "core/Routine.h"

namespace kage {

class ComponentType;
template <class T>
class Fields;
struct Contact;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Runtime& runtime() const { return object_->runtime(); }
  virtual const ComponentType& type() const = 0;

  virtual void onCreate() {}
  virtual void onFirstFrame() {}
  virtual void onFixedStep() {}
  virtual void onTrigger(const Contact&) {}
  virtual void onFrame() {}
  virtual void onShow() {}
  virtual void onHide() {}
  virtual void onRemove() {}

  // Starts a routine owned by this component's object: it runs at once up to
  // its first co_await, then once per frame after the per-frame hooks, and it
  // ends when the object is removed. It pauses while the object is hidden.
  void startRoutine(Routine routine);

  bool created() const { return created_; }
  bool started() const { return started_; }

 private:
  friend class Object;
  friend class Runtime;
  Object* object_ = nullptr;
  bool created_ = false;
  bool started_ = false;
  // From its type (ComponentType): whether onFrame and onFixedStep are its own.
  bool framed_ = true;
  bool fixed_ = true;
};

template <class T, class... Args>
T& Object::add(Args&&... args) {
  return static_cast<T&>(addComponent(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* Object::get() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getAll() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::getInChildren(bool includeHidden) const {
  if (!includeHidden && !active()) return nullptr;
  if (auto* t = get<T>()) return t;
  for (Object* c : children_)
    if (auto* t = c->getInChildren<T>(includeHidden)) return t;
  return nullptr;
}

template <class T>
T* Object::getInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (auto* t = o->get<T>()) return t;
  return nullptr;
}
}  // namespace kage

#define KAGE_COMPONENT(T)                                                            \
 public:                                                                             \
  static const ::kage::ComponentType& staticType();                                  \
  const ::kage::ComponentType& type() const override { return staticType(); }       \
                                                                                     \
 private:
