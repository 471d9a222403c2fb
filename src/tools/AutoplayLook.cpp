// What the autoplay reads from the scene every frame: the ninja (its state,
// its boxes upright and crouched, the line it runs on) and what lies ahead
// of it (hazards, ground, holes in the line, shurikens in flight), into its
// Lookahead.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "animation/Animator.h"
#include "core/Runtime.h"
#include "enemies/Enemy.h"
#include "enemies/JumpEnemy.h"
#include "game/Tags.h"
#include "physics/Physics.h"
#include "run/Player.h"
#include "tools/Autoplay.h"

namespace kage {
namespace {


// What lies behind the ninja still matters this far (a hazard it is over).
constexpr float kBehind = 2;
// Ground boxes whose top is this close to the line the ninja runs on make
// that line; the ends of two boxes this close together are one seam.
constexpr float kGroundTolerance = 0.3f;
constexpr float kSeam = 0.05f;
// A hole in the line is a box reaching this far down and this far above the
// line: the feet must stay above it.
constexpr float kPitDepth = 50;
constexpr float kPitLift = 0.05f;

// What a collider left without a size has (Physics.h).
constexpr float kDefaultRadius = 0.5f;
constexpr float kDefaultSize = 1;

constexpr float kHuge = std::numeric_limits<float>::max();

using Box = Lookahead::Box;
using Kind = Lookahead::Kind;

Box unite(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Where a collider is in the world (rotation is left out: nothing the ninja
// meets is turned).
bool worldBox(const Collider& c, Box& out) {
  const Vec2 at = c.object().position().xy() + c.offset;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const float hx = std::fabs(box->size.x) / 2, hy = std::fabs(box->size.y) / 2;
    out = {at.x - hx, at.y - hy, at.x + hx, at.y + hy};
    return true;
  }
  if (auto* circle = dynamic_cast<const CircleCollider*>(&c)) {
    const float r = std::fabs(circle->radius);
    out = {at.x - r, at.y - r, at.x + r, at.y + r};
    return true;
  }
  return false;
}

// Half the height of what the ninja throws, from its template's first
// collider (its own scale is not changed by the throw).
float shurikenSize(const TemplateRef& t) {
  if (!t || !t->root->is_object()) return 0;
  auto list = t->root->find("components");
  if (list == t->root->end() || !list->is_array()) return 0;
  for (const auto& c : *list) {
    if (!c.is_object()) continue;
    const std::string type = c.value("type", "");
    auto number = [](const nlohmann::json& j) { return j.is_number() ? std::fabs(j.get<float>()) : 0.0f; };
    if (type == "CircleCollider") return c.contains("radius") ? number(c["radius"]) : kDefaultRadius;
    if (type == "BoxCollider") {
      if (auto size = c.find("size"); size != c.end() && size->is_array() && size->size() == 2)
        return number((*size)[1]) / 2;
      return kDefaultSize / 2;
    }
  }
  return 0;
}

// The kind of hazard a tag marks, if any.
// Every object of the scene is looked at every frame: the tags are compared
// as views, whose lengths are known here, so that most differ at once.
constexpr std::string_view kObstacle = kObstacleTag, kEnemy = kEnemyTag, kBarrel = kBarrelTag,
                           kProjectile = kProjectileTag, kShuriken = kShurikenTag;

std::optional<Kind> hazardKind(std::string_view tag) {
  if (tag == kObstacle) return Kind::Obstacle;
  if (tag == kEnemy) return Kind::Enemy;
  if (tag == kBarrel) return Kind::Barrel;
  if (tag == kProjectile) return Kind::Projectile;
  return std::nullopt;
}

}  // namespace

// ---- The ninja ----------------------------------------------------------------

bool Autoplay::readNinja() {
  Player* p = findPlayer();
  if (!p || p->dead()) return false;
  readState(*p);
  readPose(p->object());
  if (!haveStanding_) return false;
  Lookahead::Ninja& ninja = ahead_.ninja;
  ninja.feet = p->feetPos ? p->feetPos->position().y - ninja.at.y : ahead_.standing.y0;
  if (ninja.grounded && std::fabs(ninja.vy) < Lookahead::kRestingSpeed) {
    groundY_ = ninja.at.y + ahead_.solid.y0;
    haveGround_ = true;
  }
  return true;
}

// The player's ninja, found again (and read afresh) when a new one comes.
Player* Autoplay::findPlayer() {
  if (Player* p = player_.get()) return p;
  Object* o = runtime().find(kPlayerName);
  Player* p = o ? o->get<Player>() : nullptr;
  player_ = p;
  if (!p) return nullptr;
  anim_ = o->get<Animator>();
  shurikenRadius_ = shurikenSize(p->Shuriken);
  haveStanding_ = false;
  haveGround_ = false;
  return p;
}

void Autoplay::readState(Player& p) {
  Object& self = p.object();
  Body* body = p.Rb2d.get();
  if (!body) body = self.get<Body>();
  Lookahead::Ninja& ninja = ahead_.ninja;
  ninja.at = self.position().xy();
  ninja.vy = body ? body->velocity().y : 0;
  ninja.speed = p.Speed;
  ninja.jumpForce = p.JumpForce;
  ninja.jumpTime = p.jumpTime;
  ninja.jumpCounter = p.jumpTimeCounter;
  ninja.cancelForce = p.JumpCancelForce;
  ninja.gravity = runtime().physics().gravity().y * (body ? body->gravityScale : 1);
  ninja.checkRadius = p.checkRadius;
  ninja.grounded = p.IsGrounded;
  ninja.jumping = p.isJumping;
  ninja.shurikens = p.quantidadeShuriken;
  ninja.coolingDown = p.ResetShuriken;
  const Animator* anim = anim_.get();
  ninja.crouched = anim && anim->stateName() == crouchState;
}

// The ninja's boxes, read upright; in the crouched pose the last upright
// ones stand (the animation has reshaped one of them).
void Autoplay::readPose(const Object& self) {
  if (ahead_.ninja.crouched && haveStanding_) return;
  const AnimatorBox* crouchBox = nullptr;
  if (const Animator* anim = anim_.get())
    for (const AnimatorState& s : anim->states())
      if (s.name == crouchState && s.collider) crouchBox = &*s.collider;
  bool any = false;
  anySolid_ = false;
  readBoxes(self, self, self.get<BoxCollider>(), crouchBox, any);
  // With no solid collider (nothing would hold it up) the boxes stand in.
  if (!anySolid_) ahead_.solid = ahead_.standing;
  if (any) {
    haveStanding_ = true;
    crouchHelps_ = ahead_.crouched.y1 < ahead_.standing.y1 - kSeam;
  }
}

void Autoplay::readBoxes(const Object& self, const Object& o, const BoxCollider* posed,
                         const AnimatorBox* crouchBox, bool& any) {
  const Vec2 at = ahead_.ninja.at;
  for (const auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->inWorld() || c->bodyObject() != &self) continue;
    Box b;
    if (!worldBox(*c, b)) continue;
    const Box up{b.x0 - at.x, b.y0 - at.y, b.x1 - at.x, b.y1 - at.y};
    Box down = up;
    if (c == posed && crouchBox) {
      const Vec2 centre = c->object().position().xy() - at + crouchBox->offset;
      const float hx = std::fabs(crouchBox->size.x) / 2, hy = std::fabs(crouchBox->size.y) / 2;
      down = {centre.x - hx, centre.y - hy, centre.x + hx, centre.y + hy};
    }
    ahead_.standing = any ? unite(ahead_.standing, up) : up;
    ahead_.crouched = any ? unite(ahead_.crouched, down) : down;
    if (!c->isTrigger) {
      ahead_.solid = anySolid_ ? unite(ahead_.solid, up) : up;
      anySolid_ = true;
    }
    any = true;
  }
  for (const Object* child : o.children())
    if (child->active()) readBoxes(self, *child, posed, crouchBox, any);
}

// ---- What lies ahead ------------------------------------------------------------

void Autoplay::look() {
  ahead_.hazards.clear();
  ahead_.grounds.clear();
  shurikens_.clear();
  const Player* p = player_.get();
  const LayerMask ground = p ? p->WhatIsGround : LayerMask{};
  // As far as any choice is played forward, so that its ground is known.
  const float reach = std::max(
      static_cast<float>(lookAheadSeconds + Lookahead::kExtraHorizon) * ahead_.ninja.speed + lookAheadExtra,
      throwDistance);
  const float from = ahead_.ninja.at.x - kBehind, to = ahead_.ninja.at.x + reach;
  for (const auto& held : runtime().objects()) see(*held, ground, from, to);
  addGaps(from, to);
}

// The colliders of one object between `from` and `to`: as ground, as a
// hazard, or as a shuriken in flight.
void Autoplay::see(const Object& o, LayerMask ground, float from, float to) {
  const std::optional<Kind> kind = hazardKind(o.tag());
  const bool flying = std::string_view(o.tag()) == kShuriken;
  const bool isGround = ground.has(o.layer());
  if (!kind && !flying && !isGround) return;
  // Gone at the end of this frame: it will not be there to meet.
  if (o.removed() || !o.active()) return;
  // The shield is not counted on: it may run out a frame before the
  // contact, and what it spares the ninja can be got past anyway.

  for (const auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->inWorld()) continue;
    Box b;
    if (!worldBox(*c, b) || b.x1 < from || b.x0 > to) continue;
    const Body* body = c->attachedBody();
    if (isGround && !c->isTrigger) ahead_.grounds.push_back(b);
    if (flying) shurikens_.push_back({{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, body ? body->velocity().x : 0});
    if (kind) ahead_.hazards.push_back(hazardOf(o, *kind, b, body));
  }
}

Autoplay::Hazard Autoplay::hazardOf(const Object& o, Kind kind, const Box& b, const Body* body) {
  Hazard h;
  h.box = b;
  h.kind = kind;
  h.floor = -kHuge;
  if (body) {
    h.velocity = body->velocity();
    if (body->kind == BodyKind::Dynamic && body->gravityScale != 0) {
      h.fall = runtime().physics().gravity().y * body->gravityScale;
      // A falling body comes to rest on the line, or where it stands.
      h.floor = std::min(b.y0, groundY_);
    }
  }
  if (kind == Kind::Enemy)
    if (const Enemy* e = o.getInParent<Enemy>()) {
      h.lives = std::max(1, e->vidas);
      if (auto* hopper = dynamic_cast<const JumpEnemy*>(e); hopper && h.fall < 0) watchHopper(o, *hopper, h);
    }
  return h;
}

// A hopper goes up again as soon as it stands on the ground once its lock
// after the last hop has run out. Its flight is plain falling; from the
// moment it may hop again it is taken as reaching as high as a hop goes.
void Autoplay::watchHopper(const Object& o, const JumpEnemy& hopper, Hazard& h) {
  const double now = runtime().time().now();
  const float g = -h.fall;
  h.rise = hopper.JumpForce * hopper.JumpForce / (2 * g);
  Hop* seen = nullptr;
  for (Hop& hop : hops_)
    if (hop.object == o.id()) seen = &hop;
  if (!hopper.IsGrounded && h.velocity.y != 0) {
    // In the air: the hop began as long ago as the speed it has lost says.
    const double began = now - (hopper.JumpForce - h.velocity.y) / g;
    if (!seen) {
      seen = &hops_[nextHop_];
      nextHop_ = (nextHop_ + 1) % hops_.size();
      seen->object = o.id();
      seen->at = began;
    } else if (began > seen->at + JumpEnemy::kJumpLock / 2) {
      seen->at = began;
    }
  }
  h.riseFrom = seen ? static_cast<float>(std::max(0.0, seen->at + JumpEnemy::kJumpLock - now)) : 0;
}

void Autoplay::addGaps(float from, float to) {
  // The stretches of the line with ground on it or below it (a drop from a
  // ledge is no pit); a hole is what is left.
  std::vector<Box>& grounds = ahead_.grounds;
  std::sort(grounds.begin(), grounds.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  float covered = from;
  auto hole = [&](float x0, float x1) {
    Hazard h;
    h.box = {x0, groundY_ - kPitDepth, x1, groundY_ + kPitLift};
    h.kind = Kind::Pit;
    h.floor = -kHuge;
    ahead_.hazards.push_back(h);
  };
  for (const Box& g : grounds) {
    if (g.y1 > groundY_ + kGroundTolerance) continue;
    if (g.x0 > covered + kSeam) hole(covered, g.x0);
    covered = std::max(covered, g.x1);
    if (covered >= to) break;
  }
  // Past the last ground in sight the level has not been laid yet: that is
  // no hole.
}

}  // namespace kage
