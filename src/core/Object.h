// Scene objects: a name, a tag, a layer, a shown/hidden flag, a place in the
// hierarchy, a position and a rotation, and the components that give the
// object its behaviour.
//
// Objects are made and removed through the Runtime (Runtime.h), never with
// new or delete: runtime.createObject(), runtime.instantiate(template, at),
// runtime.remove(object, delay). A removed object lives on, and still gets
// its contacts, until the end of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace kage {

class Runtime;
class Component;
class Object;

using ObjectId = std::uint64_t;

// Every object of the process holds a slot in one table for as long as it
// lives; a slot's generation counts the objects that held it before. A
// reference keeps the slot and the generation it saw, so it resolves with
// one read and no lookup, and reads nothing once its object is gone, even
// when a newer object holds the slot (core/Ref.h). Slot 0 is never given
// out: it stands for "no object". Main thread only, as is the scene graph.
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};

namespace objectSlots {
// The table itself (never destroyed: objects may outlive main()); it grows,
// so hold indices, never pointers into it.
extern std::vector<ObjectSlot>& table;
inline Object* at(std::uint32_t index, std::uint32_t generation) {
  const ObjectSlot& s = table[index];
  return s.generation == generation ? s.object : nullptr;
}
}  // namespace objectSlots

class Object {
 public:
  Object(Runtime& runtime, ObjectId id, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  // Its place in the slot table, for references.
  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }
  Runtime& runtime() const { return runtime_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }

  // Shown and hidden. A hidden object, or one under a hidden parent, runs no
  // hooks, gets no contacts and is found by no lookup. An object hidden from
  // the start gets its creation step when it is first shown.
  bool activeSelf() const { return activeSelf_; }
  bool active() const;
  void setActive(bool shown);

  // Hierarchy. Children move with their parent.
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  // Re-parents the object (nullptr: to the top of the scene), keeping its
  // world position.
  void setParent(Object* parent);
  // The direct child with that name, or a descendant by a path "A/B/C".
  Object* find(std::string_view path) const;
  // "Root/Child/Grandchild".
  std::string path() const;

  // Placement. Positions are world positions unless named local; the
  // rotation is about z, in degrees. Writing the position of an object with
  // a physics body moves the body.
  Vec3 position() const;
  void setPosition(Vec3 position);
  Vec3 localPosition() const { return local_; }
  void setLocalPosition(Vec3 position);
  float rotation() const;
  void setRotation(float degrees);
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);

  // Components. add() runs the creation step at once when the object is
  // shown and its scene is running.
  template <class T, class... Args>
  T& add(Args&&... args);
  Component& addComponent(std::unique_ptr<Component> component);

  template <class T>
  T* get() const;
  template <class T>
  std::vector<T*> getAll() const;
  // On this object or its shown descendants (depth first).
  template <class T>
  T* getInChildren(bool includeHidden = false) const;
  // On this object or its ancestors.
  template <class T>
  T* getInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool removed() const { return removed_; }
  bool keptAcrossLoads() const;

 private:
  friend class Runtime;
  friend class Physics;

  void onHierarchyShown();
  void onHierarchyHidden();
  void moved();
  // Gives the slot back: references to this object read nothing from now.
  void releaseSlot();

  Runtime& runtime_;
  ObjectId id_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool removed_ = false;
  bool kept_ = false;
  bool dead_ = false;   // destroyed; swept from the scene at once
  bool built_ = false;  // all creation-time data is in place; hooks may run
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 local_;
  float localRotation_ = 0;
  std::vector<std::unique_ptr<Component>> components_;

 public:
  // Set by the physics body on this object, so that moving the object moves
  // the body. Not for game code.
  class Body* body = nullptr;
};

}  // namespace kage

// Component is needed to finish the templates above.
#include "core/Component.h"
