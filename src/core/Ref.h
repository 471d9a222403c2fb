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

// Both kinds hold the object's slot and generation (Object.h): reading one
// is a single look at the slot table, with no search, in whichever runtime
// the object lives.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(Object* object)
      : id_(object ? object->id() : 0), slot_(object ? object->slot() : 0),
        generation_(object ? object->generation() : 0) {}
  Object* get() const { return objectSlots::at(slot_, generation_); }
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_; }

 private:
  ObjectId id_ = 0;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

// A component of some object; components live exactly as long as their
// object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* component)
      : ptr_(component), slot_(component ? component->object().slot() : 0),
        generation_(component ? component->object().generation() : 0) {}
  T* get() const { return objectSlots::at(slot_, generation_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  T* ptr_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace kage
