// References from one component to scene objects and their components.
//
// A reference outlives what it points at safely: once the object is
// destroyed (at the end of the frame of its removal, or when its scene is
// unloaded) get() returns nullptr. Scene data writes a reference as the
// object's path ("Canvas/Pause/Continue"); see SceneData.h.
#pragma once

#include "core/Object.h"

namespace kage {

// The live object with that id, or nullptr.
Object* liveObject(ObjectId id);

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(Object* object) : id_(object ? object->id() : 0) {}
  Object* get() const { return id_ ? liveObject(id_) : nullptr; }
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

 private:
  ObjectId id_ = 0;
};

// A component of some object; components live exactly as long as their
// object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component) : id_(component ? component->object().id() : 0), ptr_(component) {}
  T* get() const { return id_ && liveObject(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  ObjectId id_ = 0;
  T* ptr_ = nullptr;
};

}  // namespace kage
