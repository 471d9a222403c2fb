#include "tools/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "enemies/Shuriken.h"
#include "run/Player.h"

namespace kage {
namespace {

// The throw puts the shuriken this far ahead of the ninja.
constexpr float kThrowAhead = 0.5f;
// A shuriken is not trusted to get there in its very last moments.
constexpr double kLifetimeMargin = 0.15;
// An enemy counts as dealt with only when the shuriken gets there this much
// earlier than the ninja.
constexpr double kDoomMargin = 0.1;

// Holds of Z tried for a jump, in seconds, short hops first (the longest
// hold there is, the ninja's jumpTime, is always tried last).
constexpr double kHolds[] = {0.017, 0.033, 0.05, 0.067, 0.1, 0.133, 0.167, 0.2, 0.25, 0.3};
// Later take-offs tried: every frame for a little while, then more coarsely.
constexpr double kFineDelay = 0.2;
constexpr double kCoarseDelayStep = 0.033;

// A jump taking off after `delay` frames, holding Z for `holdFrames`, from a
// crouch or not.
Lookahead::Inputs jumpAfter(int delay, int holdFrames, bool fromCrouch) {
  Lookahead::Inputs in;
  in.zFrom = delay + 1;
  in.zTo = delay + holdFrames;
  in.downTo = fromCrouch ? delay : 0;
  return in;
}

}  // namespace

void Autoplay::describe(Fields<Autoplay>& f) {
  f.field("lookAheadSeconds", &Autoplay::lookAheadSeconds, fit::kDuration)
      .field("lookAheadExtra", &Autoplay::lookAheadExtra, fit::kDuration)
      .field("clearance", &Autoplay::clearance, fit::kPosition)
      .field("landingRunSeconds", &Autoplay::landingRunSeconds, fit::kDuration)
      .field("throwDistance", &Autoplay::throwDistance, fit::kPosition)
      .field("aimTolerance", &Autoplay::aimTolerance, fit::kPosition)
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
  ahead_.hazards.reserve(64);
  ahead_.grounds.reserve(16);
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

void Autoplay::step() {
  const auto began = std::chrono::steady_clock::now();
  struct Charge {
    std::chrono::steady_clock::time_point began;
    double& total;
    ~Charge() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); }
  } charge{began, costSeconds};
  if (!readNinja()) {
    releaseAll();
    action.clear();
    return;
  }
  ahead_.startFrame(runtime().time().now(), runtime().time().delta());
  ahead_.clearance = clearance;
  ahead_.landingRunSeconds = landingRunSeconds;
  // Paused: nothing moves, so nothing to decide.
  if (runtime().time().delta() <= 0 || !haveGround_) return;
  look();
  markDoomed();
  choose();
  maybeThrow();
}

// ---- Choose -----------------------------------------------------------------

void Autoplay::choose() {
  const Lookahead::Ninja& ninja = ahead_.ninja;
  // A press that found the ninja off the ground (or crouched) did nothing;
  // let go so that the next press counts.
  if (zHeld_ && !ninja.jumping) hold(Key::Z, zHeld_, false);
  if (zHeld_ && ninja.jumpCounter > 0) return planInAir();
  hold(Key::Z, zHeld_, false);
  // Just off the ground the ground test still finds it; a press then would
  // be a press in the air (a double jump, with the power-up).
  if (ninja.grounded && ninja.vy < Lookahead::kRestingSpeed)
    planOnGround();
  else
    planInAir();
}

struct Autoplay::Search {
  int target = -1;      // the hazard that running on comes too near
  double horizon = 0;   // how far each choice is played forward
  double trouble = 0;   // when running on comes too near it
  int latest = 0;       // the latest take-off tried, in frames from now
  int maxHold = 1;      // the longest hold of Z there is, in frames
  int holds[std::size(kHolds) + 1] = {};  // the holds tried, shortest first
  int holdCount = 0;
  int fine = 1;         // take-offs are tried every frame up to this many ...
  int coarse = 1;       // ... frames after the earliest, then every this many
  int crouchVariants = 1;  // 2: jumps are tried from a crouch as well

  Outcome best;  // the best choice so far, in case none keeps the gap
  Inputs bestIn;
  bool bestIsRun = true;

  void consider(const Lookahead& ahead, const Inputs& in, const Outcome& o) {
    if (ahead.better(o, best)) {
      best = o;
      bestIn = in;
      bestIsRun = false;
    }
  }
};

// The gentlest choice that keeps the gap: running on, crouching, a jump now
// with the shortest hold that clears unless a later one with a shorter hold
// does, and failing all of them whatever went furthest.
void Autoplay::planOnGround() {
  const Outcome run = ahead_.play(Inputs{}, -1, lookAheadSeconds, true);
  if (ahead_.good(run)) return runOn();
  Search s = startSearch(run);
  // Crouching is the least a player does.
  if (crouchHelps_ && tryCrouch(s, run)) return;
  const int nowHold = jumpNow(s);
  if (waitForLaterJump(s, nowHold)) return waitToJump(waiting_.in);
  waiting_.valid = false;
  if (nowHold >= 0) return takeOff();
  takeBest(s);
}

Autoplay::Search Autoplay::startSearch(const Outcome& run) const {
  const float dt = ahead_.frame();
  Search s;
  s.target = run.closest;
  s.horizon = lookAheadSeconds + Lookahead::kExtraHorizon;
  s.best = run;
  // Past this the ninja is nearer the hazard than the gap it wants.
  s.trouble = run.warnTime >= 0 ? run.warnTime : run.hitTime;
  s.latest = std::max(0, static_cast<int>(s.trouble / dt));
  s.maxHold = std::max(1, static_cast<int>(std::floor(ahead_.ninja.jumpTime / dt + 1 - 1e-3)));
  for (double seconds : kHolds) {
    const int k = std::clamp(static_cast<int>(std::lround(seconds / dt)), 1, s.maxHold);
    if (s.holdCount == 0 || k > s.holds[s.holdCount - 1]) s.holds[s.holdCount++] = k;
  }
  if (s.holds[s.holdCount - 1] < s.maxHold) s.holds[s.holdCount++] = s.maxHold;
  s.fine = std::max(1, static_cast<int>(kFineDelay / dt));
  s.coarse = std::max(1, static_cast<int>(std::lround(kCoarseDelayStep / dt)));
  return s;
}

// Crouches when that keeps the gap (true); otherwise notes whether jumps
// should be tried from a crouch too.
bool Autoplay::tryCrouch(Search& s, const Outcome& run) {
  Inputs in;
  in.downUntilPast = true;
  const Outcome o = ahead_.play(in, s.target, s.horizon, false);
  if (ahead_.good(o)) {
    crouch();
    waiting_.valid = false;
    return true;
  }
  // Something hangs low: jumps may have to start from a crouch.
  s.crouchVariants = downHeld_ || ahead_.better(o, run) ? 2 : 1;
  s.consider(ahead_, in, o);
  return false;
}

// The shortest hold that clears when jumping now, or -1; a jump that lands
// before the trouble cannot.
int Autoplay::jumpNow(Search& s) const {
  int nowHold = -1;
  if (s.trouble <= ahead_.airTime(s.maxHold) + landingRunSeconds)
    for (int h = 0; h < s.holdCount && nowHold < 0; ++h)
      for (int pre = 0; pre < s.crouchVariants && nowHold < 0; ++pre) {
        const Inputs in = jumpAfter(0, s.holds[h], pre != 0);
        const Outcome o = ahead_.play(in, s.target, s.horizon, false);
        if (ahead_.good(o)) nowHold = s.holds[h];
        s.consider(ahead_, in, o);
      }
  return nowHold;
}

// A later jump with a shorter hold than jumping now needs is what a player
// waits for; so is any later jump when none clears now. True when one is
// found (it is kept in waiting_).
bool Autoplay::waitForLaterJump(Search& s, int nowHold) {
  const int longest = nowHold >= 0 ? nowHold - 1 : s.maxHold;
  if (keepWaiting(s, longest)) return true;
  const float dt = ahead_.frame();
  for (int h = 0; h < s.holdCount; ++h) {
    const int k = s.holds[h];
    if (k > longest) break;
    // Taking off earlier than this, even this jump lands short of the trouble.
    const double frames = std::clamp((s.trouble - ahead_.airTime(k)) / dt, -1e6, 1e6);
    const int earliest = std::max(1, static_cast<int>(frames) - 3);
    for (int pre = 0; pre < s.crouchVariants; ++pre)
      for (int d = earliest; d <= s.latest; d += d - earliest < s.fine ? 1 : s.coarse) {
        const Inputs in = jumpAfter(d, k, pre != 0);
        const Outcome o = ahead_.play(in, s.target, s.horizon, false);
        if (ahead_.good(o)) {
          waiting_ = {in, true};
          return true;
        }
        s.consider(ahead_, in, o);
      }
  }
  return false;
}

// The jump waited for last frame, a frame nearer, if it still clears.
bool Autoplay::keepWaiting(const Search& s, int longest) {
  if (!waiting_.valid || waiting_.in.zFrom <= 2 || waiting_.in.zTo - waiting_.in.zFrom >= longest) return false;
  Inputs in = waiting_.in;
  --in.zFrom;
  --in.zTo;
  in.downTo = std::max(0, in.downTo - 1);
  if (!ahead_.good(ahead_.play(in, s.target, s.horizon, false))) return false;
  waiting_.in = in;
  return true;
}

// Nothing keeps the gap: take whatever goes furthest.
void Autoplay::takeBest(const Search& s) {
  if (s.bestIsRun)
    runOn();
  else if (s.bestIn.zFrom == 1)
    takeOff();
  else if (s.bestIn.zTo < s.bestIn.zFrom)
    crouch();
  else
    waitToJump(s.bestIn);
}

void Autoplay::planInAir() {
  if (zHeld_) return planHold();
  const double horizon = lookAheadSeconds + Lookahead::kExtraHorizon;
  const Outcome fly = ahead_.play(Inputs{}, -1, horizon, false);
  if (!ahead_.good(fly)) {
    Inputs pull;
    pull.downUntilLanded = true;
    if (ahead_.better(ahead_.play(pull, -1, horizon, false), fly)) return pullDown();
  }
  hold(Key::Down, downHeld_, false);
  action = "jump";
}

// Lets go of Z as soon as the rest of the jump is safe (or, when no hold
// is, at the best moment there is).
void Autoplay::planHold() {
  const double horizon = lookAheadSeconds + Lookahead::kExtraHorizon;
  const int left = static_cast<int>(std::ceil(ahead_.ninja.jumpCounter / ahead_.frame() - 1e-3));
  int choice = -1, bestChoice = 0;
  Outcome best;
  for (int j = 0; j <= left; ++j) {
    Inputs in;
    in.zFrom = 1;
    in.zTo = j;
    in.zAlreadyHeld = true;
    const Outcome o = ahead_.play(in, -1, horizon, false);
    if (ahead_.good(o)) {
      choice = j;
      break;
    }
    if (j == 0 || ahead_.better(o, best)) {
      best = o;
      bestChoice = j;
    }
  }
  if (choice < 0) choice = bestChoice;
  if (choice == 0) hold(Key::Z, zHeld_, false);
  action = "jump";
}

// ---- Press ------------------------------------------------------------------

void Autoplay::runOn() {
  hold(Key::Down, downHeld_, false);
  action = "run";
  waiting_.valid = false;
}

void Autoplay::crouch() {
  hold(Key::Down, downHeld_, true);
  if (action != "crouch") ++crouches;
  action = "crouch";
}

void Autoplay::waitToJump(const Inputs& in) {
  hold(Key::Down, downHeld_, in.downTo > 0);
  action = "wait";
}

void Autoplay::takeOff() {
  hold(Key::Down, downHeld_, false);
  hold(Key::Z, zHeld_, true);
  ++jumps;
  action = "jump";
}

void Autoplay::pullDown() {
  hold(Key::Down, downHeld_, true);
  action = "fall";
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

// ---- Shoot ------------------------------------------------------------------

bool Autoplay::onTarget(const Hazard& h, double when, float y) const {
  const Box b = h.at(static_cast<float>(when));
  return y + shurikenRadius_ >= b.y0 + aimTolerance && y - shurikenRadius_ <= b.y1 - aimTolerance;
}

int Autoplay::firstInLine(float x, float y, float vx, double* when) const {
  int first = -1;
  double soonest = 0;
  for (std::size_t i = 0; i < ahead_.hazards.size(); ++i) {
    const Hazard& h = ahead_.hazards[i];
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
    const Box b = h.at(static_cast<float>(t));
    if (y + shurikenRadius_ < b.y0 - aimTolerance || y - shurikenRadius_ > b.y1 + aimTolerance) continue;
    first = static_cast<int>(i);
    soonest = t;
  }
  if (when) *when = soonest;
  return first;
}

void Autoplay::markDoomed() {
  if (shurikens_.empty()) return;
  const Lookahead::Ninja& ninja = ahead_.ninja;
  for (const Flying& s : shurikens_) {
    double when = 0;
    const int i = firstInLine(s.at.x, s.at.y, s.vx, &when);
    if (i < 0) continue;
    Hazard& h = ahead_.hazards[static_cast<std::size_t>(i)];
    if ((h.kind != Kind::Enemy && h.kind != Kind::Barrel) || !onTarget(h, when, s.at.y)) continue;
    // The ninja's front reaches it at...
    const float closing = ninja.speed - h.velocity.x;
    const double reach = closing > 0 ? (h.box.x0 - (ninja.at.x + ahead_.standing.x1)) / closing : 1e9;
    if (when + kDoomMargin >= reach) continue;
    if (--h.lives <= 0) h.doomed = true;
  }
}

void Autoplay::maybeThrow() {
  const Lookahead::Ninja& ninja = ahead_.ninja;
  const float dt = ahead_.frame();
  const Player* p = player_.get();
  if (!p || downHeld_ || ninja.crouched || ninja.coolingDown || ninja.shurikens <= 0) return;
  // The throw comes in the next frame, from where the ninja will be then.
  const float x = ninja.at.x + ninja.speed * dt + kThrowAhead;
  const float y = ninja.at.y + ninja.vy * dt;
  const float vx = ninja.speed + Shuriken::kBaseThrowSpeed;
  double when = 0;
  const int i = firstInLine(x, y, vx, &when);
  if (i < 0) return;
  const Hazard& h = ahead_.hazards[static_cast<std::size_t>(i)];
  if (h.doomed) return;
  const bool enemy = h.kind == Kind::Enemy;
  const bool barrel = h.kind == Kind::Barrel && ninja.shurikens > barrelReserve;
  if (!enemy && !barrel) return;
  if (h.box.x0 - ninja.at.x > throwDistance) return;
  if (when > Shuriken::kLifetime - kLifetimeMargin || !onTarget(h, when, y)) return;
  // A tap: down and up before the next input phase still counts as pressed
  // for one frame.
  runtime().input().keyDown(Key::X);
  runtime().input().keyUp(Key::X);
  ++throws;
}

KAGE_REGISTER(Autoplay)

}  // namespace kage
