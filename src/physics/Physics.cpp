// Bodies, colliders, trigger contacts and overlap queries on one Box2D world.
#include "physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {
namespace {

constexpr float kDefaultGravityY = -9.81f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Trigger pairs a world has room for before it grows its lists.
constexpr std::size_t kContactRoom = 64;
// How far the solid part of a smooth-topped box sits below its top edge: more
// than a resting body sinks in, less than anything meant as a wall.
constexpr float kSmoothTopSkin = 0.05f;
// The ghost vertices only give a direction; any length does.
constexpr float kGhostReach = 1.0f;
// Box2D needs shapes with an area; bad sizes in data shrink to this.
constexpr float kMinExtent = 0.005f;
// Box2D has 16 category bits; the layers above share the last one.
constexpr int kCategoryBits = 16;
// Poses closer than this are the same pose (float noise of the hierarchy).
constexpr float kPoseTolerance = 1e-6f;
// Degrees; what a rotation loses on its way through radians.
constexpr float kRotationTolerance = 1e-4f;

constexpr float kPi = 3.14159265358979323846f;
float radians(float degrees) { return degrees * (kPi / 180.0f); }
float degrees(float radians) { return radians * (180.0f / kPi); }

Vec2 rotate(Vec2 v, float degrees) {
  if (degrees == 0) return v;
  float a = radians(degrees), c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType toB2(BodyKind kind) {
  switch (kind) {
    case BodyKind::Kinematic: return b2_kinematicBody;
    case BodyKind::Static: return b2_staticBody;
    case BodyKind::Dynamic: break;
  }
  return b2_dynamicBody;
}

std::uint16_t categoryOf(int layer) {
  if (layer < 0) return 1;
  return static_cast<std::uint16_t>(1u << std::min(layer, kCategoryBits - 1));
}

Collider* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

bool samePose(Vec2 a, float da, Vec2 b, float db) {
  return std::fabs(a.x - b.x) <= kPoseTolerance && std::fabs(a.y - b.y) <= kPoseTolerance &&
         std::fabs(da - db) <= kPoseTolerance;
}

template <class T>
void eraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// ---- The world ----------------------------------------------------------------

struct Physics::World : b2ContactListener {
  struct Pair {
    Collider* a;
    Collider* b;
  };
  // A pair of colliders touching through `shapes` pairs of their fixtures.
  struct Touch {
    Collider* a;
    Collider* b;
    int shapes;
  };

  b2World world{b2Vec2(0, kDefaultGravityY)};
  std::vector<Pair> begun;      // this step's new trigger pairs, in order; reused
  std::vector<Touch> touching;  // trigger pairs touching now
  std::vector<Body*> bodies;    // created bodies
  std::vector<Collider*> colliders;  // created colliders, in the world or not
  long steps = 0;

  World() {
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
    // Room for a busy step from the start: steady steps do not grow them.
    begun.reserve(kContactRoom);
    touching.reserve(kContactRoom);
  }

  static bool samePair(Collider* a, Collider* b, Collider* x, Collider* y) {
    return (a == x && b == y) || (a == y && b == x);
  }

  Touch* findTouch(Collider* a, Collider* b) {
    for (auto& t : touching)
      if (samePair(t.a, t.b, a, b)) return &t;
    return nullptr;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Collider* a = colliderOf(fa);
    Collider* b = colliderOf(fb);
    if (!a || !b || a == b) return;
    // Colliders of several shapes touch through several fixture pairs; the
    // pair of colliders begins with the first of them only.
    if (Touch* t = findTouch(a, b)) {
      ++t->shapes;
      return;
    }
    touching.push_back({a, b, 1});
    for (auto& p : begun)
      if (samePair(p.a, p.b, a, b)) return;
    begun.push_back({a, b});
  }

  void EndContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    Touch* t = findTouch(colliderOf(fa), colliderOf(fb));
    if (!t || --t->shapes > 0) return;
    *t = touching.back();
    touching.pop_back();
  }

  // A collider going away for good: nothing may point at it any more.
  void forget(Collider* c) {
    for (auto& p : begun)
      if (p.a == c || p.b == c) p.a = p.b = nullptr;
    touching.erase(std::remove_if(touching.begin(), touching.end(), [c](const Touch& t) { return t.a == c || t.b == c; }),
                   touching.end());
    eraseValue(colliders, c);
  }
};

namespace {
// Every runtime steps a Box2D world.
[[maybe_unused]] const bool kInstalled = (Simulation::install([](Runtime& runtime) -> std::unique_ptr<Simulation> {
  return std::make_unique<Physics>(runtime);
}), true);
}  // namespace

Physics& Runtime::physics() { return static_cast<Physics&>(*simulation_); }

Physics::Physics(Runtime&) : world_(std::make_unique<World>()) {}

void Physics::objectMoved(Object& object) {
  noteMoved();
  if (object.body) object.body->teleport(object.position(), object.rotation());
}

Physics::~Physics() {
  // Components that outlive the world must not reach into it.
  for (Body* b : world_->bodies) {
    b->body_ = nullptr;
    b->physics_ = nullptr;
    b->colliders_.clear();
  }
  for (Collider* c : world_->colliders) {
    c->physics_ = nullptr;
    c->body_ = nullptr;
    c->ownBody_ = nullptr;
    c->fixtures_.clear();
  }
}

void Physics::setGravity(Vec2 g) { world_->world.SetGravity(toB2(g)); }
Vec2 Physics::gravity() const { return fromB2(world_->world.GetGravity()); }
int Physics::bodyCount() const { return world_->world.GetBodyCount(); }

void Physics::placeMoved() const {
  // Queries come many times a frame; the walk below is needed only after
  // something moved.
  if (!dirty_) return;
  dirty_ = false;
  // Static bodies do not move on their own, but their objects may have moved
  // with a parent that a body carries.
  for (Body* b : world_->bodies) {
    if (!b->body_ || b->body_->GetType() != b2_staticBody) continue;
    Vec2 at = b->object().position().xy();
    float angle = radians(b->object().rotation());
    if (at != b->placed_ || angle != b->placedAngle_) b->teleport(at, b->object().rotation());
  }
  auto& colliders = world_->colliders;
  for (std::size_t i = 0; i < colliders.size(); ++i) {
    Collider& c = *colliders[i];
    if (c.fixtures_.empty()) continue;
    if (c.nearestBody() != c.body_) {  // re-parented under another body, or out from under its own
      c.detach();
      c.attach();
      continue;
    }
    if (c.ownBody_) {
      Vec2 at = c.object().position().xy();
      float deg = c.object().rotation();
      if (at == c.ownPlaced_ && deg == c.ownPlacedDegrees_) continue;
      c.ownPlaced_ = at;
      c.ownPlacedDegrees_ = deg;
      c.ownBody_->SetTransform(toB2(at), radians(deg));
      continue;
    }
    Collider::Pose now = c.currentPose();
    if (!samePose(now.centre, now.degrees, c.pose_.centre, c.pose_.degrees)) c.reshape();
  }
}

namespace {

bool carriesBodies(const Object& o) {
  for (const Object* c : o.children())
    if (c->body || carriesBodies(*c)) return true;
  return false;
}

}  // namespace

void Physics::step(double seconds) {
  World& w = *world_;
  w.begun.clear();
  placeMoved();
  w.world.Step(static_cast<float>(seconds), kVelocityIterations, kPositionIterations);
  long stamp = ++w.steps;
  for (std::size_t i = 0; i < w.bodies.size(); ++i) {
    Body& b = *w.bodies[i];
    // A body's own shapes move with it, and so do the colliders of its
    // children that it carries (their pose is kept against the body). Only
    // bodies further down are carried along and need re-placing.
    if (follow(b, stamp) && carriesBodies(b.object())) dirty_ = true;
  }
}

// The object takes its body's placement; an ancestor's body goes first, so
// that a child body's object is placed against where its parent now is.
// Returns whether the object moved.
bool Physics::follow(Body& b, long stamp) {
  if (b.followed_ == stamp) return b.movedInStep_;
  b.followed_ = stamp;
  b.movedInStep_ = false;
  if (!b.body_ || b.body_->GetType() == b2_staticBody || !b.body_->IsEnabled()) return false;
  Object& o = b.object();
  bool parentMoved = false;
  for (Object* p = o.parent_; p; p = p->parent_)
    if (p->body) {
      parentMoved = follow(*p->body, stamp);
      break;
    }
  Vec2 at = fromB2(b.body_->GetPosition());
  float angle = b.body_->GetAngle();
  bool moved = at != b.placed_;
  bool turned = angle != b.placedAngle_;
  if (!moved && !turned && !parentMoved) return false;
  b.placed_ = at;
  b.placedAngle_ = angle;
  Vec3 parentAt = o.parent_ ? o.parent_->position() : Vec3();
  o.local_.x = at.x - parentAt.x;
  o.local_.y = at.y - parentAt.y;
  // The rotation is written only when it changed, so that an upright body
  // does not gather float noise from the trip through radians.
  float parentTurn = o.parent_ ? o.parent_->rotation() : 0.0f;
  if (turned || std::fabs(parentTurn + o.localRotation_ - degrees(angle)) > kRotationTolerance)
    o.localRotation_ = degrees(angle) - parentTurn;
  b.movedInStep_ = true;
  return true;
}

void Physics::forEachContactBegun(const std::function<void(const ContactSide&, const ContactSide&)>& fn) {
  const auto side = [](Collider& c) {
    return ContactSide{&c, &c.object(), c.bodyObject(), c.isTrigger};
  };
  // By index: a callback may hide or remove colliders (which blanks their
  // entries) but never adds any, since contacts begin only inside a step.
  auto& begun = world_->begun;
  for (std::size_t i = 0; i < begun.size(); ++i) {
    World::Pair p = begun[i];
    if (p.a && p.b) fn(side(*p.a), side(*p.b));
  }
}

namespace {

// Collects the colliders whose shapes overlap a circle.
class CircleQuery : public b2QueryCallback {
 public:
  CircleQuery(Vec2 centre, float radius, LayerMask mask, std::vector<Collider*>* all) : mask_(mask), all_(all) {
    circle_.m_p = toB2(centre);
    circle_.m_radius = std::max(radius, 0.0f);
    identity_.SetIdentity();
  }

  b2AABB bounds() const {
    b2AABB box;
    circle_.ComputeAABB(&box, identity_, 0);
    return box;
  }
  bool found() const { return found_; }

  bool ReportFixture(b2Fixture* fixture) override {
    Collider* c = colliderOf(fixture);
    if (!c || !c->object().active() || !mask_.has(c->object().layer())) return true;
    if (all_ && std::find(all_->begin(), all_->end(), c) != all_->end()) return true;
    const b2Shape* shape = fixture->GetShape();
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    for (int child = 0; child < shape->GetChildCount(); ++child)
      if (b2TestOverlap(&circle_, 0, shape, child, identity_, xf)) {
        found_ = true;
        if (!all_) return false;  // one is enough
        all_->push_back(c);
        break;
      }
    return true;
  }

 private:
  b2CircleShape circle_;
  b2Transform identity_;
  LayerMask mask_;
  std::vector<Collider*>* all_;
  bool found_ = false;
};

}  // namespace

bool Physics::overlapCircle(Vec2 centre, float radius, LayerMask mask) const {
  placeMoved();
  CircleQuery q(centre, radius, mask, nullptr);
  world_->world.QueryAABB(&q, q.bounds());
  return q.found();
}

std::vector<Collider*> Physics::overlapCircleAll(Vec2 centre, float radius, LayerMask mask) const {
  placeMoved();
  std::vector<Collider*> out;
  CircleQuery q(centre, radius, mask, &out);
  world_->world.QueryAABB(&q, q.bounds());
  return out;
}

// ---- Body -----------------------------------------------------------------------

void Body::describe(Fields<Body>& f) {
  f.field("kind", &Body::kind,
          {{"dynamic", BodyKind::Dynamic}, {"kinematic", BodyKind::Kinematic}, {"static", BodyKind::Static}})
      .field("gravityScale", &Body::gravityScale, fit::kFactor)
      .field("mass", &Body::mass, fit::kMass)
      .field("fixedRotation", &Body::fixedRotation)
      .field("initialVelocity", &Body::initialVelocity, fit::kSpeed)
      .field("initialAngularVelocity", &Body::initialAngularVelocity, fit::kAngularSpeed)
      .state("velocity", [](const Body& b) { return b.velocity(); })
      .state("angularVelocity", [](const Body& b) { return b.angularVelocity(); });
}
KAGE_REGISTER(Body)

Body::~Body() {
  // Normally released on removal; this covers a body destroyed without it.
  // The object is being torn down, so only Box2D is touched here.
  if (!body_ || !physics_) return;
  for (Collider* c : colliders_) {
    c->fixtures_.clear();
    c->body_ = nullptr;
  }
  colliders_.clear();
  physics_->world_->world.DestroyBody(body_);
  body_ = nullptr;
  eraseValue(physics_->world_->bodies, this);
}

void Body::onCreate() {
  physics_ = &runtime().physics();
  Object& o = object();
  Vec3 at = o.position();
  b2BodyDef def;
  def.type = toB2(kind);
  def.position.Set(at.x, at.y);
  def.angle = radians(o.rotation());
  def.linearVelocity = toB2(initialVelocity);
  def.angularVelocity = fixedRotation ? 0.0f : radians(initialAngularVelocity);
  def.gravityScale = gravityScale;
  def.fixedRotation = fixedRotation;
  body_ = physics_->world_->world.CreateBody(&def);
  placed_ = at.xy();
  placedAngle_ = def.angle;
  o.body = this;
  physics_->world_->bodies.push_back(this);

  // Colliders below that came first (on their own static body, or on a body
  // further up) now belong to this one.
  std::vector<Collider*> adopt;
  auto walk = [&](auto& self, Object& node) -> void {
    for (auto& c : node.components())
      if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->inWorld() && col->body_ != this &&
                                                          col->nearestBody() == this)
        adopt.push_back(col);
    for (Object* child : node.children()) self(self, *child);
  };
  walk(walk, o);
  for (Collider* c : adopt) {
    c->detach();
    c->attach();
  }
  updateMass();
}

void Body::onShow() {
  if (body_) body_->SetEnabled(true);
}

void Body::onHide() {
  if (body_) body_->SetEnabled(false);
}

void Body::onRemove() { release(); }

// Leaves the world. Colliders it carried that stay in the scene (moved out
// from under it) find another body.
void Body::release() {
  if (!body_ || !physics_) return;
  std::vector<Collider*> carried;
  carried.swap(colliders_);
  for (Collider* c : carried) c->detach();
  physics_->world_->world.DestroyBody(body_);
  body_ = nullptr;
  eraseValue(physics_->world_->bodies, this);
  if (object().body == this) object().body = nullptr;
  for (Collider* c : carried)
    if (c->created() && !c->object().removed() && c->object().active()) c->attach();
}

void Body::updateMass() {
  if (!body_ || body_->GetType() != b2_dynamicBody) return;
  float solidArea = 0, anyArea = 0;
  for (Collider* c : colliders_)
    for (b2Fixture* f : c->fixtures_) {
      b2MassData md;
      f->GetShape()->ComputeMass(&md, 1);
      anyArea += md.mass;
      if (!f->IsSensor()) solidArea += md.mass;
    }
  bool triggersOnly = solidArea <= 0;
  float area = triggersOnly ? anyArea : solidArea;
  if (area <= 0) {
    // Nothing with an area to spread it over: the body still weighs `mass`.
    b2MassData md;
    md.mass = mass;
    md.center.SetZero();
    md.I = 0;
    body_->SetMassData(&md);
    return;
  }
  float density = std::max(mass, 0.0f) / area;
  for (Collider* c : colliders_)
    for (b2Fixture* f : c->fixtures_) f->SetDensity(triggersOnly || !f->IsSensor() ? density : 0.0f);
  body_->ResetMassData();
}

Vec2 Body::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : initialVelocity; }

void Body::setVelocity(Vec2 v) {
  if (body_)
    body_->SetLinearVelocity(toB2(v));
  else
    initialVelocity = v;
}

float Body::angularVelocity() const { return body_ ? degrees(body_->GetAngularVelocity()) : initialAngularVelocity; }

void Body::setAngularVelocity(float degreesPerSecond) {
  if (!body_)
    initialAngularVelocity = degreesPerSecond;
  else if (!fixedRotation)  // Box2D would turn a fixed body all the same
    body_->SetAngularVelocity(radians(degreesPerSecond));
}

void Body::addImpulse(Vec2 impulse) {
  if (body_) body_->ApplyLinearImpulseToCenter(toB2(impulse), true);
}

float Body::getMass() const { return body_ ? body_->GetMass() : mass; }

void Body::setMass(float kilograms) {
  mass = kilograms;
  updateMass();
}

void Body::setGravityScale(float scale) {
  gravityScale = scale;
  if (body_) body_->SetGravityScale(scale);
}

void Body::setKind(BodyKind k) {
  kind = k;
  if (!body_) return;
  body_->SetType(toB2(k));
  updateMass();
}

void Body::setFixedRotation(bool fixed) {
  fixedRotation = fixed;
  if (!body_) return;
  body_->SetFixedRotation(fixed);
  updateMass();  // Box2D recomputes the mass from the shapes here
}

void Body::teleport(Vec3 position, float rotationDegrees) {
  if (!body_) return;
  placed_ = position.xy();
  placedAngle_ = radians(rotationDegrees);
  body_->SetTransform(toB2(placed_), placedAngle_);
}

// ---- Colliders ----------------------------------------------------------------------

// Creates a collider's fixtures, or rewrites the ones it has in place.
class Collider::Shapes {
 public:
  Shapes(Collider& c, b2Body* body, bool rewrite) : c_(c), body_(body), rewrite_(rewrite) {}

  void box(Vec2 centre, Vec2 half, float degrees) {
    b2PolygonShape s;
    s.SetAsBox(std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), toB2(centre), radians(degrees));
    put(s);
  }
  // A one-sided edge from v1 to v2, solid on its right; v0 and v3 are the
  // ghost vertices before and after it.
  void edge(Vec2 v0, Vec2 v1, Vec2 v2, Vec2 v3) {
    b2EdgeShape s;
    s.SetOneSided(toB2(v0), toB2(v1), toB2(v2), toB2(v3));
    put(s);
  }
  void circle(Vec2 centre, float radius) {
    b2CircleShape s;
    s.m_p = toB2(centre);
    s.m_radius = std::max(radius, kMinExtent);
    put(s);
  }

  // Rewriting only: whether every shape found its fixture.
  bool matched() const { return ok_ && next_ == c_.fixtures_.size(); }

 private:
  template <class S>
  void put(const S& shape) {
    if (!rewrite_) {
      b2FixtureDef def;
      def.shape = &shape;
      def.friction = c_.friction;
      def.restitution = c_.bounciness;
      def.isSensor = c_.isTrigger;
      def.density = 0;  // the body spreads its mass afterwards
      def.filter.categoryBits = categoryOf(c_.object().layer());
      def.userData.pointer = reinterpret_cast<std::uintptr_t>(&c_);
      c_.fixtures_.push_back(body_->CreateFixture(&def));
      return;
    }
    if (next_ >= c_.fixtures_.size() || c_.fixtures_[next_]->GetType() != shape.m_type) {
      ok_ = false;
      return;
    }
    *static_cast<S*>(c_.fixtures_[next_++]->GetShape()) = shape;
  }

  Collider& c_;
  b2Body* body_;
  bool rewrite_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

Collider::~Collider() {
  if (!physics_) return;
  Physics::World& w = *physics_->world_;
  if (ownBody_)
    w.world.DestroyBody(ownBody_);
  else if (body_ && body_->body_) {
    for (b2Fixture* f : fixtures_) body_->body_->DestroyFixture(f);
    eraseValue(body_->colliders_, this);
  }
  w.forget(this);
}

void Collider::onCreate() {
  physics_ = &runtime().physics();
  physics_->world_->colliders.push_back(this);
  attach();
}

void Collider::onShow() { attach(); }
void Collider::onHide() { detach(); }
void Collider::onRemove() { detach(); }

// Objects point at their created Body (Body::onCreate), which makes this
// cheap enough to ask at every step.
Body* Collider::nearestBody() const {
  for (const Object* o = &object(); o; o = o->parent())
    if (o->body && o->body->body_) return o->body;
  return nullptr;
}

Object* Collider::bodyObject() const { return body_ ? &body_->object() : &object(); }

b2Body* Collider::carrier() const { return ownBody_ ? ownBody_ : body_ ? body_->body_ : nullptr; }

Collider::Pose Collider::currentPose() const {
  if (!body_) return {};
  const Object& bodyObject = body_->object();
  Vec2 at;
  float deg = 0;
  const Object* o = &object();
  for (; o && o != &bodyObject; o = o->parent()) {
    at = at + o->localPosition().xy();
    deg += o->localRotation();
  }
  if (!o) {  // moved out from under its body
    at = object().position().xy() - bodyObject.position().xy();
    deg = object().rotation() - bodyObject.rotation();
  }
  // Children keep their world offset from the body's object whatever its
  // rotation, and the body's shapes turn with the body.
  return {rotate(at, -bodyObject.rotation()), deg};
}

void Collider::attach() {
  if (!physics_ || !fixtures_.empty() || !object().active()) return;
  b2Body* target;
  body_ = nearestBody();
  if (body_) {
    target = body_->body_;
    body_->colliders_.push_back(this);
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    ownPlaced_ = object().position().xy();
    ownPlacedDegrees_ = object().rotation();
    def.position = toB2(ownPlaced_);
    def.angle = radians(ownPlacedDegrees_);
    ownBody_ = physics_->world_->world.CreateBody(&def);
    target = ownBody_;
  }
  pose_ = currentPose();
  Shapes out(*this, target, false);
  shapes(pose_, out);
  if (body_) body_->updateMass();
}

void Collider::detach() {
  if (!physics_) return;
  if (ownBody_) {
    physics_->world_->world.DestroyBody(ownBody_);
    ownBody_ = nullptr;
  } else if (body_) {
    if (body_->body_)
      for (b2Fixture* f : fixtures_) body_->body_->DestroyFixture(f);
    eraseValue(body_->colliders_, this);
    body_->updateMass();
  }
  fixtures_.clear();
  body_ = nullptr;
}

void Collider::reshape() {
  b2Body* body = carrier();
  if (!body || fixtures_.empty()) return;
  pose_ = currentPose();
  Shapes out(*this, body, true);
  shapes(pose_, out);
  if (!out.matched()) {  // not the shapes it was built with: build anew
    detach();
    attach();
    return;
  }
  // Box2D refreshes the broad-phase bounds of a body's shapes when it is
  // placed; the contacts stay.
  body->SetTransform(body->GetPosition(), body->GetAngle());
  if (body_) body_->updateMass();
}

void Collider::setTrigger(bool trigger) {
  isTrigger = trigger;
  for (b2Fixture* f : fixtures_) f->SetSensor(trigger);
  if (body_) body_->updateMass();
}

void BoxCollider::describe(Fields<BoxCollider>& f) {
  describeCommon(f);
  f.field("size", &BoxCollider::size, fit::kSize).field("smoothTop", &BoxCollider::smoothTop);
}
KAGE_REGISTER(BoxCollider)

void BoxCollider::setBox(Vec2 newSize, Vec2 newOffset) {
  size = newSize;
  offset = newOffset;
  reshape();
}

void BoxCollider::shapes(const Pose& pose, Shapes& out) const {
  Vec2 centre = pose.centre + rotate(offset, pose.degrees);
  Vec2 half{std::max(std::fabs(size.x) / 2, kMinExtent), std::max(std::fabs(size.y) / 2, kMinExtent)};
  if (!smoothTop) {
    out.box(centre, half, pose.degrees);
    return;
  }
  float skin = std::min(kSmoothTopSkin, half.y);
  out.box(centre + rotate({0, -skin / 2}, pose.degrees), {half.x, half.y - skin / 2}, pose.degrees);
  // Right to left, so that the solid side faces up; the ghosts continue the
  // top flat, which is what lets a body slide on to the next box.
  auto top = [&](float x) { return centre + rotate({x, half.y}, pose.degrees); };
  out.edge(top(half.x + kGhostReach), top(half.x), top(-half.x), top(-half.x - kGhostReach));
}

void CircleCollider::describe(Fields<CircleCollider>& f) {
  describeCommon(f);
  f.field("radius", &CircleCollider::radius, fit::kSize);
}
KAGE_REGISTER(CircleCollider)

void CircleCollider::setCircle(float newRadius, Vec2 newOffset) {
  radius = newRadius;
  offset = newOffset;
  reshape();
}

void CircleCollider::shapes(const Pose& pose, Shapes& out) const {
  out.circle(pose.centre + rotate(offset, pose.degrees), std::fabs(radius));
}

}  // namespace kage
