// What the frame loop asks of the physics world, and what a trigger contact
// tells a component. The world itself lives one layer up (physics/Physics.h,
// on Box2D); it installs itself here, so the runtime steps it without
// knowing it. A program without the physics layer gets a world in which
// nothing collides.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/Math.h"

namespace kage {

class Collider;
class Object;
class Runtime;

// What onTrigger receives about the other side of a contact.
struct Contact {
  Collider* collider = nullptr;  // the other collider
  Object* object = nullptr;      // its object
  std::string tag;               // its object's tag
  bool isTrigger = false;        // whether the other collider is a trigger
  Collider* own = nullptr;       // the collider of ours that was touched
};

// One side of a contact that began in the last step.
struct ContactSide {
  Collider* collider = nullptr;
  Object* object = nullptr;      // the collider's own object
  Object* bodyObject = nullptr;  // the object of the body carrying it (may be the same)
  bool isTrigger = false;
};

class Simulation {
 public:
  virtual ~Simulation() = default;

  virtual void setGravity(Vec2 gravity) = 0;
  // One fixed step of the world.
  virtual void step(double seconds) = 0;
  // The pairs that began touching in the last step, in the world's order.
  virtual void forEachContactBegun(const std::function<void(const ContactSide&, const ContactSide&)>& fn) = 0;
  // Game code moved the object outside the step: a body on it follows.
  virtual void objectMoved(Object& object) = 0;
  // The object changed parents, keeping its world place.
  virtual void objectReparented(Object& object) = 0;

  // The runtime's world maker; the physics layer installs its own before
  // main() runs. Owned by the caller.
  using Maker = std::unique_ptr<Simulation> (*)(Runtime&);
  static void install(Maker maker);
  static std::unique_ptr<Simulation> make(Runtime& runtime);
};

}  // namespace kage
