// Layer physics/: Box2D behind one world. Uses core/ only; the runtime
// steps it through core/Simulation.h.
//
// 2D physics on Box2D: bodies, colliders, trigger contacts and overlap
// queries. One world per runtime; bodies and colliders come and go with
// their objects.
//
// Bodies. A Body component makes its object a rigid body:
//   dynamic    moved by gravity, impulses, velocity and collisions
//   kinematic  moved only by its velocity; pushes dynamic bodies, is never
//              pushed
//   static     does not move unless the object is moved
// The object and its body stay together: writing the object's position or
// rotation moves the body at once (Object::setPosition), and after every
// physics step the object of a moving body takes the body's position and
// rotation (degrees on the object, radians inside Box2D). Children of the
// object move along with it. Bodies never sleep, so that a resting body still
// notices a trigger that is moved onto it.
//
// Colliders. A BoxCollider or CircleCollider attaches to the nearest Body up
// its object's hierarchy, so that one body can carry the colliders of its
// children (a compound body: each child collider sits where its object sits
// relative to the body's object, plus its offset). A collider with no Body
// above it gets a static body of its own, which follows its object whenever
// game code moves it. Either creation order works: a Body created after the
// colliders below it takes them over; a collider whose object is re-parented
// joins the body of its new place at the next step or query.
//
// Mass. A dynamic body weighs `mass` whatever its colliders: the mass is
// spread over the solid colliders by area (over the triggers when it has
// only triggers).
//
// Triggers. A trigger collider (a Box2D sensor) detects but does not push.
// After each physics step the runtime calls onTrigger on both sides of every
// pair of colliders that began touching, where at least one of the two is a
// trigger: on the components of the collider's own object and, when the
// collider belongs to a body on another object, on that object's too. A
// pair is reported once when it begins to touch, however many shapes the
// two colliders have, and again only after it has stopped touching.
// Triggers report contacts with solid colliders and with other triggers
// alike. Colliders on the same body never touch each other.
//
//   Box2D makes no contacts at all between two bodies of which neither is
//   dynamic: static against static, kinematic against static or kinematic.
//   A collider without a Body is static. So a trigger that moves and must
//   notice static things (a coin, a barrel, the ground) needs a dynamic
//   Body; give it gravityScale 0 when it should not fall.
//
// Hidden objects take no part: their colliders leave the world and their
// bodies stop, until they are shown again (touching triggers then report a
// new contact). A removed object keeps its colliders, and its contacts, until
// the end of the frame.
//
// Layers. An object's layer (an index into assets/layers.json) is the
// category of its colliders (Box2D has 16 category bits; layers 15 and up
// share the last); every collider collides with every layer.
// Overlap queries take a LayerMask and find only colliders whose object's
// layer is in it. They include triggers: keep pickups off the ground layers.
//
// Ground made of boxes. Box2D catches a box sliding over the seam between
// two adjacent boxes of the same height (a "ghost" collision with the inner
// corner), which stops a runner dead at random seams. Ground boxes take
// `smoothTop`: the box's top face becomes a one-sided edge whose ends carry
// ghost vertices continuing it flat, and the solid box under it is lowered by
// a small skin (0.05). A body sliding along adjacent smooth-topped boxes passes
// every seam, a step up smaller than the skin is climbed, and anything taller
// is a wall. Rounding the runner's corners does not help in Box2D.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Codec.h"
#include "core/Component.h"
#include "core/Math.h"
#include "core/Simulation.h"

class b2Body;
class b2Fixture;

namespace kage {

class Collider;
class Physics;
class Runtime;

enum class BodyKind { Dynamic, Kinematic, Static };

class Body : public Component {
  KAGE_COMPONENT(Body)
 public:
  static void describe(Fields<Body>& f);
  ~Body() override;

  // Scene data, read when the body is created; change them afterwards
  // through the setters below (code that adds a Body to a shown object gets
  // it created at once).
  BodyKind kind = BodyKind::Dynamic;
  float gravityScale = 1;
  float mass = 1;             // kilograms
  bool fixedRotation = true;  // runners, enemies and pickups stay upright
  Vec2 initialVelocity;
  float initialAngularVelocity = 0;  // degrees per second

  // World units per second. Before creation they read and write the
  // initial velocity.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  // No effect while the rotation is fixed.
  void setAngularVelocity(float degreesPerSecond);
  // An instantaneous push at the centre of mass: the velocity changes by
  // impulse / mass. Dynamic bodies only.
  void addImpulse(Vec2 impulse);
  float getMass() const;
  void setMass(float kilograms);
  void setGravityScale(float scale);
  void setKind(BodyKind kind);
  void setFixedRotation(bool fixed);

  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onRemove() override;

  // The Box2D body (a b2Body*), or nullptr before creation.
  void* handle() const { return body_; }
  // Puts the body where its object now is (called by Object when moved).
  void teleport(Vec3 position, float rotationDegrees);

 private:
  friend class Physics;
  friend class Collider;
  void release();
  void updateMass();

  b2Body* body_ = nullptr;
  Physics* physics_ = nullptr;
  std::vector<Collider*> colliders_;  // the colliders this body carries
  Vec2 placed_;                       // the placement last given to or taken from Box2D
  float placedAngle_ = 0;             // radians
  long followed_ = -1;                // the step whose placement the object last took
  bool movedInStep_ = false;
};

class Collider : public Component {
 public:
  ~Collider() override;

  // Scene data, read when the collider enters the world (on creation and
  // when shown again); change them afterwards through the setters.
  Vec2 offset;  // in the collider's object's frame
  bool isTrigger = false;
  float friction = 0;
  float bounciness = 0;

  void setTrigger(bool trigger);

  // The object whose Body carries this collider: an ancestor's or its own
  // object's when it is on a Body, else its own object.
  Object* bodyObject() const;
  // The Body carrying it, or nullptr (its own static body, or hidden).
  Body* attachedBody() const { return body_; }
  // Whether it is in the world now (created, shown, not yet removed).
  bool inWorld() const { return !fixtures_.empty(); }

  void onCreate() override;
  void onShow() override;
  void onHide() override;
  void onRemove() override;

 protected:
  template <class T>
  static void describeCommon(Fields<T>& f) {
    // The members are the base's; naming the value type lets them convert.
    f.template field<Vec2>("offset", &T::offset, fit::kPosition)
        .template field<bool>("isTrigger", &T::isTrigger)
        .template field<float>("friction", &T::friction, fit::kFactor)
        .template field<float>("bounciness", &T::bounciness, fit::kFactor);
  }

  // Where the collider's object sits in its body's frame.
  struct Pose {
    Vec2 centre;
    float degrees = 0;
  };
  // Builds the Box2D shapes of a collider (defined in Physics.cpp).
  class Shapes;
  // Lists this collider's shapes at a pose, always the same number and
  // kinds of shapes for one collider, so that they can be rewritten in place.
  virtual void shapes(const Pose& pose, Shapes& out) const = 0;
  // Rewrites the shapes after a change of size, offset or pose, keeping the
  // contacts they have (a resized trigger does not report its contacts
  // again).
  void reshape();

 private:
  friend class Physics;
  friend class Body;
  void attach();
  void detach();
  Body* nearestBody() const;
  Pose currentPose() const;
  b2Body* carrier() const;

  Physics* physics_ = nullptr;
  Body* body_ = nullptr;          // the Body it is on
  b2Body* ownBody_ = nullptr;     // a static body made for this collider alone
  Vec2 ownPlaced_;                // where the own body was last put
  float ownPlacedDegrees_ = 0;
  Pose pose_;                     // the pose its shapes were built at
  std::vector<b2Fixture*> fixtures_;
};

class BoxCollider : public Collider {
  KAGE_COMPONENT(BoxCollider)
 public:
  static void describe(Fields<BoxCollider>& f);
  Vec2 size{1, 1};
  // Ground boxes: a top face that bodies slide over from box to box without
  // catching on the seams (see the top of this file).
  bool smoothTop = false;
  // Changes the box (the crouched pose of an animation uses this).
  void setBox(Vec2 size, Vec2 offset);

 protected:
  void shapes(const Pose& pose, Shapes& out) const override;
};

class CircleCollider : public Collider {
  KAGE_COMPONENT(CircleCollider)
 public:
  static void describe(Fields<CircleCollider>& f);
  float radius = 0.5f;
  void setCircle(float radius, Vec2 offset);

 protected:
  void shapes(const Pose& pose, Shapes& out) const override;
};

class Physics : public Simulation {
 public:
  explicit Physics(Runtime& runtime);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  // (0, -9.81) until a scene sets its own.
  void setGravity(Vec2 g) override;
  Vec2 gravity() const;

  // One step of the world (8 velocity and 3 position iterations), then the
  // objects of moved bodies follow them.
  void step(double seconds) override;
  // The pairs that began touching in the last step with at least one
  // trigger among them, in the order Box2D reported them.
  void forEachContactBegun(const std::function<void(const ContactSide&, const ContactSide&)>& fn) override;

  // Whether any shown collider, trigger or solid, on a layer of `mask`
  // overlaps the circle.
  bool overlapCircle(Vec2 centre, float radius, LayerMask mask) const;
  // Every such collider, each once.
  std::vector<Collider*> overlapCircleAll(Vec2 centre, float radius, LayerMask mask) const;

  // Box2D bodies in the world, own static bodies of colliders included.
  int bodyCount() const;

  // Something moved or changed parents outside the physics step: the next
  // step or query re-places the colliders that it carries along.
  void noteMoved() { dirty_ = true; }
  // The same, and a body on the object follows it there.
  void objectMoved(Object& object) override;
  void objectReparented(Object&) override { noteMoved(); }

 private:
  friend class Body;
  friend class Collider;
  struct World;
  // Brings the world up to date with objects that game code moved since the
  // last step or query.
  void placeMoved() const;
  bool follow(Body& body, long stamp);

  std::unique_ptr<World> world_;
  mutable bool dirty_ = true;  // colliders may stand where their shapes are not
};

}  // namespace kage
