// 2D physics on Box2D: bodies, colliders, trigger contacts and overlap
// queries. One world per runtime; bodies and colliders come and go with
// their objects.
//
// A Body component makes its object a rigid body (dynamic, kinematic or
// static). A collider (BoxCollider, CircleCollider) attaches to the nearest
// Body up its object's hierarchy, so that one body can carry the colliders
// of its children (a compound body); a collider with no body above it gets a
// static body of its own. A trigger collider detects but does not push.
//
// After each physics step the runtime calls onTrigger on both sides of every
// pair that began touching, where at least one of the two is a trigger: on
// the components of the collider's own object and, when the collider
// belongs to a body on another object, on that object's too.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Math.h"

namespace kage {

class Collider;
class Runtime;

// What onTrigger receives about the other side of a contact.
struct Contact {
  Collider* collider = nullptr;  // the other collider
  Object* object = nullptr;      // its object
  std::string tag;               // its object's tag
  bool isTrigger = false;        // whether the other collider is a trigger
  Collider* own = nullptr;       // the collider of ours that was touched
};

enum class BodyKind { Dynamic, Kinematic, Static };

class Body : public Component {
  KAGE_COMPONENT(Body)
 public:
  static void describe(Fields<Body>& f);
  ~Body() override;

  BodyKind kind = BodyKind::Dynamic;
  float gravityScale = 1;
  float mass = 1;             // kilograms; spread over its colliders
  bool fixedRotation = true;  // runners, enemies and pickups stay upright
  Vec2 initialVelocity;

  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;        // degrees per second
  void setAngularVelocity(float degreesPerSecond);
  void addImpulse(Vec2 impulse);        // at the centre of mass
  float getMass() const;
  void setGravityScale(float scale);

  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onRemove() override;

  // Internal: the Box2D body (a b2Body*), created on creation.
  void* handle() const { return body_; }
  void teleport(Vec3 position, float rotationDegrees);

 private:
  friend class Physics;
  friend class Collider;
  void* body_ = nullptr;
};

class Collider : public Component {
 public:
  ~Collider() override;

  Vec2 offset;
  bool isTrigger = false;
  float friction = 0;
  float bounciness = 0;

  // The object whose Body carries this collider (its own object, an
  // ancestor, or its own static body's object).
  Object* bodyObject() const;

  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onRemove() override;

 protected:
  template <class T>
  static void describeCommon(Fields<T>& f) {
    f.field("offset", &T::offset).field("isTrigger", &T::isTrigger).field("friction", &T::friction)
        .field("bounciness", &T::bounciness);
  }
  // Builds the Box2D shape(s) of this collider on its body.
  virtual void attach() = 0;
  void detach();

  friend class Physics;
  friend class Body;
  Body* body_ = nullptr;      // the body it is on
  bool ownBody_ = false;      // a static body made for this collider alone
  std::vector<void*> fixtures_;  // b2Fixture*
};

class BoxCollider : public Collider {
  KAGE_COMPONENT(BoxCollider)
 public:
  static void describe(Fields<BoxCollider>& f);
  Vec2 size{1, 1};
  // Changes the box (the crouched pose of an animation uses this).
  void setBox(Vec2 size, Vec2 offset);

 protected:
  void attach() override;
};

class CircleCollider : public Collider {
  KAGE_COMPONENT(CircleCollider)
 public:
  static void describe(Fields<CircleCollider>& f);
  float radius = 0.5f;

 protected:
  void attach() override;
};

class Physics {
 public:
  explicit Physics(Runtime& runtime);
  ~Physics();

  void setGravity(Vec2 g);
  Vec2 gravity() const;

  // One step of the world, then the objects of moved bodies follow them.
  void step(double seconds);
  // The pairs that began touching in the last step with at least one
  // trigger among them, in the order Box2D reported them.
  void forEachContactBegun(const std::function<void(Collider&, Collider&)>& fn);

  // Whether any shown collider on a layer of `mask` overlaps the circle.
  bool overlapCircle(Vec2 centre, float radius, LayerMask mask) const;
  std::vector<Collider*> overlapCircleAll(Vec2 centre, float radius, LayerMask mask) const;

 private:
  struct World;
  std::unique_ptr<World> world_;
  Runtime& runtime_;
};

}  // namespace kage
