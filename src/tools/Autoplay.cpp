#include "tools/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "enemies/Enemy.h"
#include "enemies/JumpEnemy.h"
#include "enemies/Shuriken.h"
#include "animation/Animator.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "core/Time.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr const char* kPlayerName = "Player";
constexpr const char* kEnemyTag = "Enemy";
constexpr const char* kObstacleTag = "Obstaculo";
constexpr const char* kBarrelTag = "Barril";
constexpr const char* kProjectileTag = "DestroyShuriken";
constexpr const char* kShurikenTag = "Shuriken";

constexpr float kFixedStep = static_cast<float>(Time::kFixedStep);
// The runtime's own allowance when it counts whole fixed steps.
constexpr double kStepTolerance = 1e-9;
// The throw puts the shuriken this far ahead of the ninja.
constexpr float kThrowAhead = 0.5f;
// A shuriken is not trusted to get there in its very last moments.
constexpr double kLifetimeMargin = 0.15;
// An enemy counts as dealt with only when the shuriken gets there this much
// earlier than the ninja.
constexpr double kDoomMargin = 0.1;

// Box2D's shapes touch a little before their boxes do: each polygon
// carries a skin of 0.01.
constexpr float kContactSkin = 0.02f;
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
// Ground the ninja meets by this much is met: below it, it is a touch.
constexpr float kGroundSlop = 0.03f;
// Box2D's contacts reach this far past a corner (skins and speculation).
constexpr float kCornerReach = 0.06f;
// smoothTop ground: the solid box under the top edge is lowered by this.
constexpr float kGroundSkin = 0.05f;
// The ninja stands on the ground when it falls no faster than this.
constexpr float kRestingSpeed = 0.5f;
constexpr float kShortestFrame = 1.0f / 240;
// How much longer than the look-ahead a choice is played forward.
constexpr double kExtraHorizon = 1.5;

// Holds of Z tried for a jump, in seconds, short hops first (the longest
// hold there is, the ninja's jumpTime, is always tried last).
constexpr double kHolds[] = {0.017, 0.033, 0.05, 0.067, 0.1, 0.133, 0.167, 0.2, 0.25, 0.3};
// Later take-offs tried: every frame for a little while, then more coarsely.
constexpr double kFineDelay = 0.2;
constexpr double kCoarseDelayStep = 0.033;

// What a collider left without a size has (Physics.h).
constexpr float kDefaultRadius = 0.5f;
constexpr float kDefaultSize = 1;

constexpr float kHuge = std::numeric_limits<float>::max();

// The signed gap between two boxes: the larger of the horizontal and the
// vertical distance; below 0 they overlap.
float gapBetween(const Autoplay::Box& a, const Autoplay::Box& b) {
  const float dx = std::max(b.x0 - a.x1, a.x0 - b.x1);
  const float dy = std::max(b.y0 - a.y1, a.y0 - b.y1);
  return std::max(dx, dy);
}

Autoplay::Box unite(const Autoplay::Box& a, const Autoplay::Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Where a collider is in the world (rotation is left out: nothing the ninja
// meets is turned).
bool worldBox(const Collider& c, Autoplay::Box& out) {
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

// Where a hazard will be after `t` seconds.
Autoplay::Box boxAt(const Autoplay::Hazard& h, float t) {
  const float dx = h.velocity.x * t;
  float dy = h.velocity.y * t + 0.5f * h.fall * t * t;
  if (h.box.y0 + dy < h.floor) dy = h.floor - h.box.y0;
  return {h.box.x0 + dx, h.box.y0 + dy, h.box.x1 + dx, h.box.y1 + dy};
}

}  // namespace

void Autoplay::describe(Fields<Autoplay>& f) {
  f.field("lookAheadSeconds", &Autoplay::lookAheadSeconds)
      .field("lookAheadExtra", &Autoplay::lookAheadExtra)
      .field("clearance", &Autoplay::clearance)
      .field("landingRunSeconds", &Autoplay::landingRunSeconds)
      .field("throwDistance", &Autoplay::throwDistance)
      .field("aimTolerance", &Autoplay::aimTolerance)
      .field("barrelReserve", &Autoplay::barrelReserve)
      .field("crouchState", &Autoplay::crouchState)
      .state("action", &Autoplay::action)
      .state("jumps", &Autoplay::jumps)
      .state("crouches", &Autoplay::crouches)
      .state("throws", &Autoplay::throws);
}

void Autoplay::onFirstFrame() {
  action.clear();
  if (!runtime().options().autoplay) return;
  running_ = true;
  hazards_.reserve(64);
  grounds_.reserve(16);
  shurikens_.reserve(8);
  startRoutine(drive());
}

void Autoplay::onHide() { releaseAll(); }
void Autoplay::onRemove() { releaseAll(); }

Routine Autoplay::drive() {
  // As a routine it runs after every component's per-frame step, whatever
  // the order of the objects: the ninja has moved and read its controls.
  for (;;) {
    co_await nextFrame();
    step();
  }
}

void Autoplay::hold(Key key, bool& held, bool down) {
  if (held == down) return;
  held = down;
  if (down)
    runtime().input().keyDown(key);
  else
    runtime().input().keyUp(key);
}

void Autoplay::releaseAll() {
  if (!running_) return;
  hold(Key::Z, zHeld_, false);
  hold(Key::Down, downHeld_, false);
}

void Autoplay::step() {
  if (!readNinja()) {
    releaseAll();
    action.clear();
    return;
  }
  // In slow motion frames get very short; the plans are made in frames no
  // shorter than this, so that playing one forward stays cheap.
  dt_ = std::max(runtime().time().delta(), kShortestFrame);
  // Fixed steps run for every whole step of game time owed since the start,
  // so what is owed now is what the game time leaves over whole steps.
  const double now = runtime().time().now();
  owed_ = now - Time::kFixedStep * std::floor((now + kStepTolerance) / Time::kFixedStep);
  owed_ = std::clamp(owed_, 0.0, Time::kFixedStep);
  // Paused: nothing moves, so nothing to decide.
  if (runtime().time().delta() <= 0 || !haveGround_) return;
  look();
  markDoomed();

  // A press that found the ninja off the ground (or crouched) did nothing;
  // let go so that the next press counts.
  if (zHeld_ && !ninja_.jumping) hold(Key::Z, zHeld_, false);

  if (zHeld_ && ninja_.jumpCounter > 0)
    planInAir();
  else {
    hold(Key::Z, zHeld_, false);
    // Just off the ground the ground test still finds it; a press then
    // would be a press in the air (a double jump, with the power-up).
    if (ninja_.grounded && ninja_.vy < kRestingSpeed)
      planOnGround();
    else
      planInAir();
  }
  maybeThrow();
}

bool Autoplay::readNinja() {
  Player* p = player_.get();
  if (!p) {
    Object* o = runtime().find(kPlayerName);
    p = o ? o->get<Player>() : nullptr;
    player_ = p;
    if (!p) return false;
    anim_ = o->get<Animator>();
    shurikenRadius_ = shurikenSize(p->Shuriken);
    haveStanding_ = false;
    haveGround_ = false;
  }
  if (p->dead()) return false;
  Object& self = p->object();
  Body* body = p->Rb2d.get();
  if (!body) body = self.get<Body>();

  ninja_.at = self.position().xy();
  ninja_.vy = body ? body->velocity().y : 0;
  ninja_.speed = p->Speed;
  ninja_.jumpForce = p->JumpForce;
  ninja_.jumpTime = p->jumpTime;
  ninja_.jumpCounter = p->jumpTimeCounter;
  ninja_.cancelForce = p->JumpCancelForce;
  ninja_.gravity = runtime().physics().gravity().y * (body ? body->gravityScale : 1);
  ninja_.checkRadius = p->checkRadius;
  ninja_.grounded = p->IsGrounded;
  ninja_.jumping = p->isJumping;
  ninja_.shurikens = p->quantidadeShuriken;
  ninja_.coolingDown = p->ResetShuriken;
  const Animator* anim = anim_.get();
  ninja_.crouched = anim && anim->stateName() == crouchState;

  // The boxes are read upright; in the crouched pose the last upright ones
  // stand (the animation has reshaped one of them).
  if (!ninja_.crouched || !haveStanding_) {
    const AnimatorBox* crouchBox = nullptr;
    if (anim)
      for (const AnimatorState& s : anim->states())
        if (s.name == crouchState && s.collider) crouchBox = &*s.collider;
    bool any = false;
    anySolid_ = false;
    readBoxes(self, self, self.get<BoxCollider>(), crouchBox, any);
    // With no solid collider (nothing would hold it up) the boxes stand in.
    if (!anySolid_) solid_ = standing_;
    if (any) {
      haveStanding_ = true;
      crouchHelps_ = crouched_.y1 < standing_.y1 - kSeam;
    }
  }
  if (!haveStanding_) return false;
  ninja_.feet = p->feetPos ? p->feetPos->position().y - ninja_.at.y : standing_.y0;

  if (ninja_.grounded && std::fabs(ninja_.vy) < kRestingSpeed) {
    groundY_ = ninja_.at.y + solid_.y0;
    haveGround_ = true;
  }
  return true;
}

void Autoplay::readBoxes(const Object& self, const Object& o, const BoxCollider* posed,
                         const AnimatorBox* crouchBox, bool& any) {
  for (const auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || !c->inWorld() || c->bodyObject() != &self) continue;
    Box b;
    if (!worldBox(*c, b)) continue;
    const Box up{b.x0 - ninja_.at.x, b.y0 - ninja_.at.y, b.x1 - ninja_.at.x, b.y1 - ninja_.at.y};
    Box down = up;
    if (c == posed && crouchBox) {
      const Vec2 centre = c->object().position().xy() - ninja_.at + crouchBox->offset;
      const float hx = std::fabs(crouchBox->size.x) / 2, hy = std::fabs(crouchBox->size.y) / 2;
      down = {centre.x - hx, centre.y - hy, centre.x + hx, centre.y + hy};
    }
    standing_ = any ? unite(standing_, up) : up;
    crouched_ = any ? unite(crouched_, down) : down;
    if (!c->isTrigger) {
      solid_ = anySolid_ ? unite(solid_, up) : up;
      anySolid_ = true;
    }
    any = true;
  }
  for (const Object* child : o.children())
    if (child->active()) readBoxes(self, *child, posed, crouchBox, any);
}

void Autoplay::look() {
  hazards_.clear();
  grounds_.clear();
  shurikens_.clear();
  const Player* p = player_.get();
  const LayerMask ground = p ? p->WhatIsGround : LayerMask{};
  // As far as any choice is played forward, so that its ground is known.
  const float ahead =
      std::max(static_cast<float>(lookAheadSeconds + kExtraHorizon) * ninja_.speed + lookAheadExtra, throwDistance);
  const float from = ninja_.at.x - kBehind, to = ninja_.at.x + ahead;
  const float worldFall = runtime().physics().gravity().y;

  for (const auto& held : runtime().objects()) {
    Object& o = *held;
    const std::string& tag = o.tag();
    Kind kind = Kind::Obstacle;
    bool hazard = true, flying = false;
    if (tag == kObstacleTag)
      kind = Kind::Obstacle;
    else if (tag == kEnemyTag)
      kind = Kind::Enemy;
    else if (tag == kBarrelTag)
      kind = Kind::Barrel;
    else if (tag == kProjectileTag)
      kind = Kind::Projectile;
    else if (tag == kShurikenTag)
      hazard = false, flying = true;
    else
      hazard = false;
    const bool isGround = ground.has(o.layer());
    if (!hazard && !flying && !isGround) continue;
    // Gone at the end of this frame: it will not be there to meet.
    if (o.removed() || !o.active()) continue;
    // The shield is not counted on: it may run out a frame before the
    // contact, and what it spares the ninja can be got past anyway.

    for (const auto& comp : o.components()) {
      auto* c = dynamic_cast<Collider*>(comp.get());
      if (!c || !c->inWorld()) continue;
      Box b;
      if (!worldBox(*c, b) || b.x1 < from || b.x0 > to) continue;
      const Body* body = c->attachedBody();
      if (isGround && !c->isTrigger) grounds_.push_back(b);
      if (flying) shurikens_.push_back({{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, body ? body->velocity().x : 0});
      if (!hazard) continue;
      Hazard h;
      h.box = b;
      h.kind = kind;
      h.floor = -kHuge;
      if (body) {
        h.velocity = body->velocity();
        if (body->kind == BodyKind::Dynamic && body->gravityScale != 0) {
          h.fall = worldFall * body->gravityScale;
          // A falling body comes to rest on the line, or where it stands.
          h.floor = std::min(b.y0, groundY_);
        }
      }
      if (kind == Kind::Enemy)
        if (const Enemy* e = o.getInParent<Enemy>()) {
          h.lives = std::max(1, e->vidas);
          if (auto* hopper = dynamic_cast<const JumpEnemy*>(e); hopper && h.fall < 0) watchHopper(o, *hopper, h);
        }
      hazards_.push_back(h);
    }
  }
  addGaps(from, to);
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
  std::sort(grounds_.begin(), grounds_.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  float covered = from;
  auto hole = [&](float x0, float x1) {
    Hazard h;
    h.box = {x0, groundY_ - kPitDepth, x1, groundY_ + kPitLift};
    h.kind = Kind::Pit;
    h.floor = -kHuge;
    hazards_.push_back(h);
  };
  for (const Box& g : grounds_) {
    if (g.y1 > groundY_ + kGroundTolerance) continue;
    if (g.x0 > covered + kSeam) hole(covered, g.x0);
    covered = std::max(covered, g.x1);
    if (covered >= to) break;
  }
  // Past the last ground in sight the level has not been laid yet: that is
  // no hole.
}

// The ninja's solid box against the ground boxes around it, after a step
// that took it from `before` to `y`: it lands on a top it came down onto,
// stops under a bottom it went up into, and is stuck against a side (false).
bool Autoplay::meetGround(float x, float before, float& y, float& vy) const {
  const float x0 = x + solid_.x0, x1 = x + solid_.x1;
  float land = -kHuge, ceiling = kHuge;
  for (const Box& g : grounds_) {
    const float bottom = g.y0, top = g.y1, under = g.y1 - kGroundSkin;
    // A corner catches a head going up past it a little wide of the box.
    if (before + solid_.y1 <= bottom + kGroundSlop) {
      if (g.x1 > x0 - kCornerReach && g.x0 < x1 + kCornerReach && y + solid_.y1 > bottom)
        ceiling = std::min(ceiling, bottom);
      continue;
    }
    if (g.x1 <= x0 + kGroundSlop || g.x0 >= x1 - kGroundSlop) continue;
    if (before + solid_.y0 >= top - kGroundSlop) {
      if (y + solid_.y0 < top) land = std::max(land, top);
    } else if (y + solid_.y0 < under - kGroundSlop && y + solid_.y1 > bottom + kGroundSlop) {
      return false;
    }
  }
  if (land > -kHuge) {
    y = land - solid_.y0;
    if (vy < 0) vy = 0;
  } else if (ceiling < kHuge) {
    y = ceiling - solid_.y1;
    if (vy > 0) vy = 0;
  }
  return true;
}

// Whether the ninja's ground test finds ground under feet at that height.
bool Autoplay::standsOn(float x, float feet) const {
  const float r = ninja_.checkRadius;
  for (const Box& g : grounds_)
    if (x + r > g.x0 && x - r < g.x1 && feet + r > g.y0 && feet - r < g.y1) return true;
  return false;
}

Autoplay::Outcome Autoplay::simulate(const Inputs& in, int target, double horizon, bool toHorizon) const {
  Outcome out;
  out.gap = kHuge;
  float x = ninja_.at.x, y = ninja_.at.y, vy = ninja_.vy, counter = ninja_.jumpCounter;
  bool grounded = ninja_.grounded, jumping = ninja_.jumping, crouchedBox = ninja_.crouched;
  bool zBefore = zHeld_ || in.zAlreadyHeld;
  bool past = target < 0;
  double t = 0, landedAt = grounded ? 0 : -1, settledAt = -1;
  double owed = owed_;
  const float dt = dt_;

  for (int f = 1;; ++f) {
    owed += dt;
    while (owed >= Time::kFixedStep - kStepTolerance) {
      owed -= Time::kFixedStep;
      // Box2D finds the contacts of a step where the bodies stand before it
      // moves them, with the boxes as the last per-frame step left them.
      const Box& own = crouchedBox ? crouched_ : standing_;
      const Box me{x + own.x0, y + own.y0, x + own.x1, y + own.y1};
      for (std::size_t i = 0; i < hazards_.size(); ++i) {
        const Hazard& h = hazards_[i];
        if (h.doomed) continue;
        Box hb = boxAt(h, static_cast<float>(t));
        if (t >= h.riseFrom) hb.y1 += h.rise;
        const float gap = gapBetween(me, hb) - kContactSkin;
        if (gap < out.gap) out.gap = gap;
        if (gap < clearance && out.closest < 0) {
          out.closest = static_cast<int>(i);
          out.warnTime = t;
        }
        if (gap < 0) {
          out.hit = true;
          out.hitTime = t;
          return out;
        }
      }
      if (!past && boxAt(hazards_[static_cast<std::size_t>(target)], static_cast<float>(t)).x1 < me.x0) past = true;

      const float before = y;
      vy += ninja_.gravity * kFixedStep;
      y += vy * kFixedStep;
      x += ninja_.speed * kFixedStep;
      t += kFixedStep;
      if (!meetGround(x, before, y, vy)) {
        // Against the side of the ground: stuck, which is as good as lost.
        out.hit = true;
        out.hitTime = t;
        out.gap = std::min(out.gap, -kGroundSlop);
        return out;
      }
    }

    // The ninja's own per-frame step, as it reads the controls.
    const bool z = f >= in.zFrom && f <= in.zTo;
    const bool down = f <= in.downTo || (in.downUntilPast && !past) || (in.downUntilLanded && !grounded);
    const bool pressed = z && !zBefore;
    zBefore = z;
    grounded = standsOn(x, y + ninja_.feet);
    if (pressed && grounded && !down) {
      jumping = true;
      counter = ninja_.jumpTime;
      vy = ninja_.jumpForce;
    }
    if (z && jumping && !down) {
      if (counter > 0) {
        vy = ninja_.jumpForce;
        counter -= dt;
      }
    } else {
      jumping = false;
      if (down) vy += ninja_.cancelForce;
    }
    // The crouched pose is taken on the ground only.
    crouchedBox = down && grounded;
    if (!grounded)
      landedAt = -1;
    else if (landedAt < 0 && vy <= 0)
      landedAt = t;

    if (t >= horizon) break;
    if (toHorizon) continue;
    // Done once the ninja has run landingRunSeconds on its feet with its
    // keys let go and the target behind: time enough to meet what comes next.
    const bool spent = f >= in.zTo && f >= in.downTo && !(in.downUntilPast && !past) &&
                       !(in.downUntilLanded && !grounded) && !down;
    if (!(spent && past && landedAt >= 0))
      settledAt = -1;
    else if (settledAt < 0)
      settledAt = t;
    if (settledAt >= 0 && t - settledAt >= landingRunSeconds) break;
  }
  return out;
}

// Which of two outcomes a player would rather have: no hit before a hit,
// then the wider gap up to the wanted one, then the later hit.
bool Autoplay::better(const Outcome& a, const Outcome& b) const {
  if (a.hit != b.hit) return !a.hit;
  if (a.hit) return a.hitTime > b.hitTime;
  return std::min(a.gap, clearance) > std::min(b.gap, clearance);
}

double Autoplay::airTime(int frames) const {
  const double g = std::max(1e-3, -static_cast<double>(ninja_.gravity));
  const double v = ninja_.jumpForce;
  const double held = frames * static_cast<double>(dt_);
  const double top = v * held + v * v / (2 * g);
  return held + v / g + std::sqrt(2 * top / g);
}

void Autoplay::planOnGround() {
  const double lookAhead = lookAheadSeconds;
  const Outcome run = simulate(Inputs{}, -1, lookAhead, true);
  if (good(run)) {
    hold(Key::Down, downHeld_, false);
    action = "run";
    waiting_.valid = false;
    return;
  }
  const int target = run.closest;
  const double horizon = lookAhead + kExtraHorizon;
  Outcome best = run;
  Inputs bestIn;
  bool bestIsRun = true;
  auto consider = [&](const Inputs& in, const Outcome& o) {
    if (better(o, best)) {
      best = o;
      bestIn = in;
      bestIsRun = false;
    }
  };

  // Crouching is the least a player does.
  bool crouchFirst = false;
  if (crouchHelps_) {
    Inputs crouch;
    crouch.downUntilPast = true;
    const Outcome o = simulate(crouch, target, horizon, false);
    if (good(o)) {
      hold(Key::Down, downHeld_, true);
      if (action != "crouch") ++crouches;
      action = "crouch";
      waiting_.valid = false;
      return;
    }
    // Something hangs low: jumps may have to start from a crouch.
    crouchFirst = downHeld_ || better(o, run);
    consider(crouch, o);
  }

  // Past this the ninja is nearer the hazard than the gap it wants.
  const double trouble = run.warnTime >= 0 ? run.warnTime : run.hitTime;
  const int latest = std::max(0, static_cast<int>(trouble / dt_));
  const int maxHold = std::max(1, static_cast<int>(std::floor(ninja_.jumpTime / dt_ + 1 - 1e-3)));
  auto jump = [&](int delay, int holdFrames, bool fromCrouch) {
    Inputs in;
    in.zFrom = delay + 1;
    in.zTo = delay + holdFrames;
    in.downTo = fromCrouch ? delay : 0;
    return in;
  };
  const int crouchVariants = crouchFirst ? 2 : 1;
  int holds[std::size(kHolds) + 1];
  int holdCount = 0;
  for (double seconds : kHolds) {
    const int k = std::clamp(static_cast<int>(std::lround(seconds / dt_)), 1, maxHold);
    if (holdCount == 0 || k > holds[holdCount - 1]) holds[holdCount++] = k;
  }
  if (holds[holdCount - 1] < maxHold) holds[holdCount++] = maxHold;
  const int fine = std::max(1, static_cast<int>(kFineDelay / dt_));
  const int coarse = std::max(1, static_cast<int>(std::lround(kCoarseDelayStep / dt_)));

  // Jumping now, with the shortest hold that clears; a jump that lands
  // before the hazard cannot.
  int nowHold = -1;
  if (trouble <= airTime(maxHold) + landingRunSeconds)
    for (int h = 0; h < holdCount && nowHold < 0; ++h)
      for (int pre = 0; pre < crouchVariants && nowHold < 0; ++pre) {
        const Inputs in = jump(0, holds[h], pre != 0);
        const Outcome o = simulate(in, target, horizon, false);
        if (good(o)) nowHold = holds[h];
        consider(in, o);
      }

  // A later jump with a shorter hold is what a player waits for; so is any
  // later jump when none clears now. The one waited for last frame is tried
  // first, a frame nearer.
  const int longest = nowHold >= 0 ? nowHold - 1 : maxHold;
  bool wait = false;
  if (waiting_.valid && waiting_.in.zFrom > 2 && waiting_.in.zTo - waiting_.in.zFrom < longest) {
    Inputs in = waiting_.in;
    --in.zFrom;
    --in.zTo;
    in.downTo = std::max(0, in.downTo - 1);
    if (good(simulate(in, target, horizon, false))) {
      waiting_.in = in;
      wait = true;
    }
  }
  for (int h = 0; h < holdCount; ++h) {
    const int k = holds[h];
    if (wait || k > longest) break;
    // Taking off earlier than this, even this jump lands short of the trouble.
    const int earliest = std::max(1, static_cast<int>((trouble - airTime(k)) / dt_) - 3);
    for (int pre = 0; pre < crouchVariants && !wait; ++pre)
      for (int d = earliest; d <= latest; d += d - earliest < fine ? 1 : coarse) {
        const Inputs in = jump(d, k, pre != 0);
        const Outcome o = simulate(in, target, horizon, false);
        if (good(o)) {
          waiting_ = {in, true};
          wait = true;
          break;
        }
        consider(in, o);
      }
  }

  if (wait) {
    hold(Key::Down, downHeld_, waiting_.in.downTo > 0);
    action = "wait";
    return;
  }
  waiting_.valid = false;
  if (nowHold >= 0) {
    takeOff();
    return;
  }

  // Nothing keeps the gap: take whatever goes furthest.
  if (bestIsRun) {
    hold(Key::Down, downHeld_, false);
    action = "run";
  } else if (bestIn.zFrom == 1) {
    takeOff();
  } else if (bestIn.zTo < bestIn.zFrom) {
    hold(Key::Down, downHeld_, true);
    if (action != "crouch") ++crouches;
    action = "crouch";
  } else {
    hold(Key::Down, downHeld_, bestIn.downTo > 0);
    action = "wait";
  }
}

void Autoplay::takeOff() {
  hold(Key::Down, downHeld_, false);
  hold(Key::Z, zHeld_, true);
  ++jumps;
  action = "jump";
}

void Autoplay::planInAir() {
  const double horizon = lookAheadSeconds + kExtraHorizon;
  if (zHeld_) {
    // Let go as soon as the rest of the jump is safe.
    const int left = static_cast<int>(std::ceil(ninja_.jumpCounter / dt_ - 1e-3));
    int choice = -1, bestChoice = 0;
    Outcome best;
    for (int j = 0; j <= left; ++j) {
      Inputs in;
      in.zFrom = 1;
      in.zTo = j;
      in.zAlreadyHeld = true;
      const Outcome o = simulate(in, -1, horizon, false);
      if (good(o)) {
        choice = j;
        break;
      }
      if (j == 0 || better(o, best)) {
        best = o;
        bestChoice = j;
      }
    }
    if (choice < 0) choice = bestChoice;
    if (choice == 0) hold(Key::Z, zHeld_, false);
    action = "jump";
    return;
  }
  const Outcome fly = simulate(Inputs{}, -1, horizon, false);
  if (!good(fly)) {
    Inputs pull;
    pull.downUntilLanded = true;
    const Outcome o = simulate(pull, -1, horizon, false);
    if (better(o, fly)) {
      hold(Key::Down, downHeld_, true);
      action = "fall";
      return;
    }
  }
  hold(Key::Down, downHeld_, false);
  action = "jump";
}

bool Autoplay::onTarget(const Hazard& h, double when, float y) const {
  const Box b = boxAt(h, static_cast<float>(when));
  return y + shurikenRadius_ >= b.y0 + aimTolerance && y - shurikenRadius_ <= b.y1 - aimTolerance;
}

int Autoplay::firstInLine(float x, float y, float vx, double* when) const {
  int first = -1;
  double soonest = 0;
  for (std::size_t i = 0; i < hazards_.size(); ++i) {
    const Hazard& h = hazards_[i];
    if (h.kind == Kind::Pit) continue;
    double t = 0;
    if (h.box.x0 > x) {
      const float closing = vx - h.velocity.x;
      if (closing <= 0) continue;
      t = (h.box.x0 - x) / closing;
    } else if (h.box.x1 < x) {
      continue;
    }
    if (first >= 0 && t >= soonest) continue;
    // Anything the shuriken may touch stops it, so the line is taken wide.
    const Box b = boxAt(h, static_cast<float>(t));
    if (y + shurikenRadius_ < b.y0 - aimTolerance || y - shurikenRadius_ > b.y1 + aimTolerance) continue;
    first = static_cast<int>(i);
    soonest = t;
  }
  if (when) *when = soonest;
  return first;
}

void Autoplay::markDoomed() {
  if (shurikens_.empty()) return;
  for (const Flying& s : shurikens_) {
    double when = 0;
    const int i = firstInLine(s.at.x, s.at.y, s.vx, &when);
    if (i < 0) continue;
    Hazard& h = hazards_[static_cast<std::size_t>(i)];
    if ((h.kind != Kind::Enemy && h.kind != Kind::Barrel) || !onTarget(h, when, s.at.y)) continue;
    // The ninja's front reaches it at...
    const float closing = ninja_.speed - h.velocity.x;
    const double reach = closing > 0 ? (h.box.x0 - (ninja_.at.x + standing_.x1)) / closing : 1e9;
    if (when + kDoomMargin >= reach) continue;
    if (--h.lives <= 0) h.doomed = true;
  }
}

void Autoplay::maybeThrow() {
  const Player* p = player_.get();
  if (!p || downHeld_ || ninja_.crouched || ninja_.coolingDown || ninja_.shurikens <= 0) return;
  // The throw comes in the next frame, from where the ninja will be then.
  const float x = ninja_.at.x + ninja_.speed * dt_ + kThrowAhead;
  const float y = ninja_.at.y + ninja_.vy * dt_;
  const float vx = ninja_.speed + Shuriken::kBaseThrowSpeed;
  double when = 0;
  const int i = firstInLine(x, y, vx, &when);
  if (i < 0) return;
  const Hazard& h = hazards_[static_cast<std::size_t>(i)];
  if (h.doomed) return;
  const bool enemy = h.kind == Kind::Enemy;
  const bool barrel = h.kind == Kind::Barrel && ninja_.shurikens > barrelReserve;
  if (!enemy && !barrel) return;
  if (h.box.x0 - ninja_.at.x > throwDistance) return;
  if (when > Shuriken::kLifetime - kLifetimeMargin || !onTarget(h, when, y)) return;
  // A tap: down and up before the next input phase still counts as pressed
  // for one frame.
  runtime().input().keyDown(Key::X);
  runtime().input().keyUp(Key::X);
  ++throws;
}

KAGE_REGISTER(Autoplay)

}  // namespace kage
