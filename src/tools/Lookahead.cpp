#include "tools/Lookahead.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Time.h"

namespace kage {
namespace {

constexpr float kFixedStep = static_cast<float>(Time::kFixedStep);
// The runtime's own allowance when it counts whole fixed steps.
constexpr double kStepTolerance = 1e-9;
// In slow motion frames get very short; the plans are made in frames no
// shorter than this, so that playing one forward stays cheap.
constexpr float kShortestFrame = 1.0f / 240;

// Box2D's shapes touch a little before their boxes do: each polygon
// carries a skin of 0.01.
constexpr float kContactSkin = 0.02f;
// Ground the ninja meets by this much is met: below it, it is a touch.
constexpr float kGroundSlop = 0.03f;
// Box2D's contacts reach this far past a corner (skins and speculation).
constexpr float kCornerReach = 0.06f;
// smoothTop ground: the solid box under the top edge is lowered by this.
constexpr float kGroundSkin = 0.05f;

constexpr float kHuge = std::numeric_limits<float>::max();

using Box = Lookahead::Box;

// The signed gap between two boxes: the larger of the horizontal and the
// vertical distance; below 0 they overlap.
float gapBetween(const Box& a, const Box& b) {
  const float dx = std::max(b.x0 - a.x1, a.x0 - b.x1);
  const float dy = std::max(b.y0 - a.y1, a.y0 - b.y1);
  return std::max(dx, dy);
}

}  // namespace

Box Lookahead::Hazard::at(float t) const {
  const float dx = velocity.x * t;
  float dy = velocity.y * t + 0.5f * fall * t * t;
  if (box.y0 + dy < floor) dy = floor - box.y0;
  return {box.x0 + dx, box.y0 + dy, box.x1 + dx, box.y1 + dy};
}

void Lookahead::startFrame(double now, float delta) {
  dt_ = std::max(delta, kShortestFrame);
  // Fixed steps run for every whole step of game time owed since the start,
  // so what is owed now is what the game time leaves over whole steps.
  owed_ = now - Time::kFixedStep * std::floor((now + kStepTolerance) / Time::kFixedStep);
  owed_ = std::clamp(owed_, 0.0, Time::kFixedStep);
  prepared_ = false;
}

// For each hazard, the stretch of time outside which its gap to the ninja
// is at least the wanted one whatever the ninja does: the ninja only runs
// right at its speed, so its box's left and right edges are known in
// advance to within a little float error (the slack). A hazard outside its
// stretch could change neither a hit, nor the closest hazard, nor a gap
// that counts (all gaps of the clearance or more count alike).
void Lookahead::prepare() const {
  prepared_ = true;
  prefixCount_ = 0;
  constexpr float kSlack = 0.1f;
  constexpr double kTimeSlack = 1e-3;
  const double meX0 = ninja.at.x + std::min(standing.x0, crouched.x0) - kSlack;
  const double meX1 = ninja.at.x + std::max(standing.x1, crouched.x1) + kSlack;
  const double c = static_cast<double>(clearance) + kContactSkin + kSlack;
  near_.resize(hazards.size());
  for (std::size_t i = 0; i < hazards.size(); ++i) {
    const Hazard& h = hazards[i];
    // Ahead: h.x0 - me.x1 >= c; behind: me.x0 - h.x1 >= c; both move linearly.
    const double a = h.box.x0 - meX1, b = meX0 - h.box.x1;
    const double r = static_cast<double>(ninja.speed) - h.velocity.x;  // how fast the ninja closes in
    Near& n = near_[i];
    if (r > 0) {
      n.from = (a - c) / r - kTimeSlack;
      n.to = (c - b) / r + kTimeSlack;
    } else if (r < 0) {
      n.from = (c - b) / r - kTimeSlack;
      n.to = (a - c) / r + kTimeSlack;
    } else {
      const bool near = a < c && b < c;
      n.from = near ? -kHuge : kHuge;
      n.to = near ? kHuge : -kHuge;
    }
  }
}

// A choice is done with its keys once they are spent, which ends no frame
// before its last one of Z; up to then it runs as its start does.
Lookahead::Start Lookahead::sharedStart(const Inputs& in) {
  Start s;
  if (in.downUntilPast || in.downUntilLanded || in.zTo < in.zFrom) return s;
  if (in.zFrom == 1) {
    // Z from the first frame: alike up to the frame before its last.
    if (in.downTo > 0) return s;
    s.z = true;
    s.alreadyHeld = in.zAlreadyHeld;
    s.frames = in.zTo - 1;
    return s;
  }
  if (in.zAlreadyHeld) return s;
  const int beforeZ = in.zFrom - 1;
  s.down = in.downTo >= 1;
  s.frames = s.down ? std::min(beforeZ, in.downTo) : beforeZ;
  return s;
}

// The shared first frames, played on as far as `frames` (or until the play
// ended), exactly as play() plays them for any choice that shares them.
const Lookahead::Prefix& Lookahead::prefix(const Start& kind, int target, double horizon) const {
  Prefix* p = nullptr;
  for (std::size_t i = 0; i < prefixCount_ && !p; ++i) {
    const Prefix& q = prefixes_[i];
    if (q.kind.z == kind.z && q.kind.down == kind.down && q.kind.alreadyHeld == kind.alreadyHeld &&
        q.target == target && q.horizon == horizon)
      p = &prefixes_[i];
  }
  // Never spent: a run-on, a crouch or a hold of Z that no choice has
  // parted from yet.
  constexpr int kNever = std::numeric_limits<int>::max();
  Inputs plain;
  plain.zFrom = kind.z ? 1 : kNever;
  plain.zTo = kNever;
  plain.downTo = kind.down ? kNever : 0;
  plain.zAlreadyHeld = kind.alreadyHeld;
  const int frames = kind.frames;
  if (!p) {
    if (prefixCount_ == prefixes_.size()) prefixes_.emplace_back();
    p = &prefixes_[prefixCount_++];
    p->kind = kind;
    p->target = target;
    p->horizon = horizon;
    p->endedAt = 0;
    p->frames.clear();
    Snapshot first;
    first.run = start(plain, target);
    first.out.gap = kHuge;
    p->frames.push_back(first);
  }
  while (p->endedAt == 0 && static_cast<int>(p->frames.size()) <= frames) {
    const int f = static_cast<int>(p->frames.size());
    Snapshot s = p->frames.back();
    if (!fixedSteps(s.run, target, s.out)) {
      p->endedAt = f;
    } else {
      readControls(s.run, plain, f);
      if (s.run.t >= horizon)
        p->endedAt = f;
      else
        settled(s.run, plain, f);  // never settles; keeps the run's note of it as play() does
    }
    p->frames.push_back(s);
  }
  return *p;
}

Lookahead::Run Lookahead::start(const Inputs& in, int target) const {
  Run run;
  run.x = ninja.at.x;
  run.y = ninja.at.y;
  run.vy = ninja.vy;
  run.counter = ninja.jumpCounter;
  run.grounded = ninja.grounded;
  run.jumping = ninja.jumping;
  run.crouchedBox = ninja.crouched;
  run.zBefore = in.zAlreadyHeld;
  run.past = target < 0;
  run.landedAt = run.grounded ? 0 : -1;
  run.owed = owed_;
  return run;
}

Lookahead::Outcome Lookahead::play(const Inputs& in, int target, double horizon, bool toHorizon) const {
  if (!prepared_) prepare();
  Outcome out;
  out.gap = kHuge;
  Run run = start(in, target);
  int f = 1;
  if (const Start kind = sharedStart(in); kind.frames > 0) {
    const int shared = kind.frames;
    const Prefix& p = prefix(kind, target, horizon);
    if (p.endedAt > 0 && p.endedAt <= shared) return p.frames[static_cast<std::size_t>(p.endedAt)].out;
    run = p.frames[static_cast<std::size_t>(shared)].run;
    out = p.frames[static_cast<std::size_t>(shared)].out;
    f = shared + 1;
  }
  for (;; ++f) {
    if (!fixedSteps(run, target, out)) return out;
    readControls(run, in, f);
    if (run.t >= horizon) break;
    if (!toHorizon && settled(run, in, f)) break;
  }
  return out;
}

// The fixed steps that fall in the next frame; false once the ninja is hit.
bool Lookahead::fixedSteps(Run& run, int target, Outcome& out) const {
  run.owed += dt_;
  while (run.owed >= Time::kFixedStep - kStepTolerance) {
    run.owed -= Time::kFixedStep;
    // Box2D finds the contacts of a step where the bodies stand before it
    // moves them, with the boxes as the last per-frame step left them.
    const Box& own = run.crouchedBox ? crouched : standing;
    const Box me{run.x + own.x0, run.y + own.y0, run.x + own.x1, run.y + own.y1};
    if (hits(me, run.t, out)) return false;
    if (!run.past) {
      // Only the right edge counts, worked out as Hazard::at() does.
      const Hazard& h = hazards[static_cast<std::size_t>(target)];
      if (h.box.x1 + h.velocity.x * static_cast<float>(run.t) < me.x0) run.past = true;
    }
    if (!moveOneStep(run)) {
      // Against the side of the ground: stuck, which is as good as lost.
      out.hit = true;
      out.hitTime = run.t;
      out.gap = std::min(out.gap, -kGroundSlop);
      return false;
    }
  }
  return true;
}

// Whether the ninja's box meets a hazard at time t; the gaps are noted.
bool Lookahead::hits(const Box& me, double t, Outcome& out) const {
  for (std::size_t i = 0; i < hazards.size(); ++i) {
    const Hazard& h = hazards[i];
    if (h.doomed || t < near_[i].from || t > near_[i].to) continue;
    Box hb = h.at(static_cast<float>(t));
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
      return true;
    }
  }
  return false;
}

// One fixed step of falling and running on; false when stuck.
bool Lookahead::moveOneStep(Run& run) const {
  const float before = run.y;
  run.vy += ninja.gravity * kFixedStep;
  run.y += run.vy * kFixedStep;
  run.x += ninja.speed * kFixedStep;
  run.t += kFixedStep;
  return meetGround(run.x, before, run.y, run.vy);
}

// The ninja's own per-frame step, as it reads the controls in frame f.
void Lookahead::readControls(Run& run, const Inputs& in, int f) const {
  const bool z = f >= in.zFrom && f <= in.zTo;
  run.down = f <= in.downTo || (in.downUntilPast && !run.past) || (in.downUntilLanded && !run.grounded);
  const bool pressed = z && !run.zBefore;
  run.zBefore = z;
  run.grounded = standsOn(run.x, run.y + ninja.feet);
  if (pressed && run.grounded && !run.down) {
    run.jumping = true;
    run.counter = ninja.jumpTime;
    run.vy = ninja.jumpForce;
  }
  if (z && run.jumping && !run.down) {
    if (run.counter > 0) {
      run.vy = ninja.jumpForce;
      run.counter -= dt_;
    }
  } else {
    run.jumping = false;
    if (run.down) run.vy += ninja.cancelForce;
  }
  // The crouched pose is taken on the ground only.
  run.crouchedBox = run.down && run.grounded;
  if (!run.grounded)
    run.landedAt = -1;
  else if (run.landedAt < 0 && run.vy <= 0)
    run.landedAt = run.t;
}

// Done once the ninja has run landingRunSeconds on its feet with its keys
// let go and the target behind: time enough to meet what comes next.
bool Lookahead::settled(Run& run, const Inputs& in, int f) const {
  const bool spent = f >= in.zTo && f >= in.downTo && !(in.downUntilPast && !run.past) &&
                     !(in.downUntilLanded && !run.grounded) && !run.down;
  if (!(spent && run.past && run.landedAt >= 0))
    run.settledAt = -1;
  else if (run.settledAt < 0)
    run.settledAt = run.t;
  return run.settledAt >= 0 && run.t - run.settledAt >= landingRunSeconds;
}

// The ninja's solid box against the ground boxes around it, after a step
// that took it from `before` to `y`: it lands on a top it came down onto,
// stops under a bottom it went up into, and is stuck against a side (false).
bool Lookahead::meetGround(float x, float before, float& y, float& vy) const {
  const float x0 = x + solid.x0, x1 = x + solid.x1;
  float land = -kHuge, ceiling = kHuge;
  for (const Box& g : grounds) {
    const float bottom = g.y0, top = g.y1, under = g.y1 - kGroundSkin;
    // A corner catches a head going up past it a little wide of the box.
    if (before + solid.y1 <= bottom + kGroundSlop) {
      if (g.x1 > x0 - kCornerReach && g.x0 < x1 + kCornerReach && y + solid.y1 > bottom)
        ceiling = std::min(ceiling, bottom);
      continue;
    }
    if (g.x1 <= x0 + kGroundSlop || g.x0 >= x1 - kGroundSlop) continue;
    if (before + solid.y0 >= top - kGroundSlop) {
      if (y + solid.y0 < top) land = std::max(land, top);
    } else if (y + solid.y0 < under - kGroundSlop && y + solid.y1 > bottom + kGroundSlop) {
      return false;
    }
  }
  if (land > -kHuge) {
    y = land - solid.y0;
    if (vy < 0) vy = 0;
  } else if (ceiling < kHuge) {
    y = ceiling - solid.y1;
    if (vy > 0) vy = 0;
  }
  return true;
}

// Whether the ninja's ground test finds ground under feet at that height.
bool Lookahead::standsOn(float x, float feet) const {
  const float r = ninja.checkRadius;
  for (const Box& g : grounds)
    if (x + r > g.x0 && x - r < g.x1 && feet + r > g.y0 && feet - r < g.y1) return true;
  return false;
}

// No hit before a hit, then the wider gap up to the wanted one, then the
// later hit.
bool Lookahead::better(const Outcome& a, const Outcome& b) const {
  if (a.hit != b.hit) return !a.hit;
  if (a.hit) return a.hitTime > b.hitTime;
  return std::min(a.gap, clearance) > std::min(b.gap, clearance);
}

double Lookahead::airTime(int frames) const {
  const double g = std::max(1e-3, -static_cast<double>(ninja.gravity));
  const double v = ninja.jumpForce;
  const double held = frames * static_cast<double>(dt_);
  const double top = v * held + v * v / (2 * g);
  // A jump force below zero never rises: no NaN from the root.
  return held + v / g + std::sqrt(std::max(0.0, 2 * top / g));
}

}  // namespace kage
