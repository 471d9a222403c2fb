#include "core/Object.h"

#include <algorithm>

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {

namespace objectSlots {
std::vector<ObjectSlot>& table = *new std::vector<ObjectSlot>(1);  // slot 0: no object
}  // namespace objectSlots

namespace {
// Slots given back, the latest last: the next object takes it.
std::vector<std::uint32_t>& freeSlots() {
  static std::vector<std::uint32_t>& free = *new std::vector<std::uint32_t>;
  return free;
}
}  // namespace

Object::Object(Runtime& runtime, ObjectId id, std::string name)
    : runtime_(runtime), id_(id), name_(std::move(name)) {
  auto& table = objectSlots::table;
  auto& free = freeSlots();
  if (free.empty()) {
    slot_ = static_cast<std::uint32_t>(table.size());
    table.emplace_back();
    // The list of free slots can never outgrow the table: grown here, with
    // it, it never grows when objects go.
    free.reserve(table.capacity());
  } else {
    slot_ = free.back();
    free.pop_back();
  }
  table[slot_].object = this;
  generation_ = table[slot_].generation;
}

Object::~Object() { releaseSlot(); }

void Object::releaseSlot() {
  if (slot_ == 0) return;
  ObjectSlot& s = objectSlots::table[slot_];
  s.object = nullptr;
  s.generation += 1;
  freeSlots().push_back(slot_);
  slot_ = 0;
}

bool Object::active() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void Object::setActive(bool shown) {
  if (shown == activeSelf_) return;
  bool wasActive = active();
  activeSelf_ = shown;
  bool isActive = active();
  if (!built_ || wasActive == isActive) return;
  if (isActive)
    onHierarchyShown();
  else
    onHierarchyHidden();
}

// Shown: the runtime runs the creation steps still owed and tells every
// component below that is now visible.
void Object::onHierarchyShown() { runtime_.objectShown(*this); }
void Object::onHierarchyHidden() { runtime_.objectHidden(*this); }

bool Object::keptAcrossLoads() const {
  const Object* top = this;
  while (top->parent_) top = top->parent_;
  return top->kept_;
}

void Object::setParent(Object* parent) {
  if (parent == parent_) return;
  for (Object* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Vec3 world = position();
  float worldRotation = rotation();
  bool wasActive = active();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  local_ = parent_ ? world - parent_->position() : world;
  localRotation_ = parent_ ? worldRotation - parent_->rotation() : worldRotation;
  runtime_.simulation().objectReparented(*this);
  // Moving under a hidden parent hides the object, and the other way round.
  if (built_ && wasActive != active()) {
    if (wasActive)
      onHierarchyHidden();
    else
      onHierarchyShown();
  }
}

Object* Object::find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* c : at->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Object*>(at);
}

std::string Object::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

Vec3 Object::position() const { return parent_ ? parent_->position() + local_ : local_; }

void Object::setPosition(Vec3 position) {
  local_ = parent_ ? position - parent_->position() : position;
  moved();
}

void Object::setLocalPosition(Vec3 position) {
  local_ = position;
  moved();
}

float Object::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

void Object::setRotation(float degrees) {
  localRotation_ = parent_ ? degrees - parent_->rotation() : degrees;
  moved();
}

void Object::setLocalRotation(float degrees) {
  localRotation_ = degrees;
  moved();
}

// A body follows its object when game code moves it; so do the bodies of
// children, which move with their parent.
void Object::moved() {
  runtime_.simulation().objectMoved(*this);
  for (Object* c : children_) c->moved();
}

Component& Object::addComponent(std::unique_ptr<Component> component) {
  component->object_ = this;
  component->framed_ = component->type().framed;
  component->fixed_ = component->type().fixed;
  components_.push_back(std::move(component));
  Component& c = *components_.back();
  runtime_.componentAdded(*this, c);
  return c;
}

void Component::startRoutine(Routine routine) { runtime().startRoutine(*this, std::move(routine)); }

}  // namespace kage
