// Lookahead: what the autoplay sees ahead of the ninja in one frame, and the
// ninja played forward through it under a few inputs (tools/Autoplay.h).
//
// Autoplay fills it every frame (the ninja, its boxes, the hazards and the
// ground in sight) and asks it how a choice would turn out: the ninja runs
// on at its speed, jumps and holds as its own per-frame step would read the
// keys, falls under gravity in the fixed steps the runtime will run, lands
// on ground tops, bumps its head on ground bottoms and is stuck against
// ground sides, while the hazards move along their velocities. Nothing here
// reads the scene: it is plain arithmetic over what was seen.
#pragma once

#include <vector>

#include "core/Math.h"

namespace kage {

class Lookahead {
 public:
  // How much longer than the look-ahead a choice is played forward.
  static constexpr double kExtraHorizon = 1.5;
  // The ninja stands on the ground when it falls no faster than this.
  static constexpr float kRestingSpeed = 0.5f;

  // A box in world units (or relative to the ninja's position).
  struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  enum class Kind { Enemy, Obstacle, Barrel, Projectile, Pit };
  struct Hazard {
    Box box;            // where it is now
    Vec2 velocity;      // how it moves
    float fall = 0;     // its vertical acceleration (gravity on a falling body)
    float floor = 0;    // the lowest its bottom goes
    Kind kind = Kind::Obstacle;
    float rise = 0;        // how far above its box it may go (a hopper) ...
    float riseFrom = 0;    // ... from this many seconds on
    int lives = 1;         // shuriken hits it takes (enemies)
    bool doomed = false;   // a shuriken in flight gets there first

    // Where it will be after `t` seconds.
    Box at(float t) const;
  };
  // What the ninja is, read every frame.
  struct Ninja {
    Vec2 at;
    float vy = 0;
    float speed = 0;
    float jumpForce = 0;
    float jumpTime = 0;
    float jumpCounter = 0;
    float cancelForce = 0;
    float gravity = 0;
    float feet = 0;         // the ground test's centre below the position
    float checkRadius = 0;
    bool grounded = false;
    bool jumping = false;
    bool crouched = false;  // in the crouched pose now
    int shurikens = 0;
    bool coolingDown = false;
  };
  // The inputs of one choice, in frames from the next one (frame 1).
  struct Inputs {
    int zFrom = 0, zTo = -1;   // Z held in frames [zFrom, zTo]
    bool zAlreadyHeld = false; // no press: the jump being held goes on
    int downTo = 0;            // Down held in frames [1, downTo]
    bool downUntilPast = false;    // ... or until the target is passed
    bool downUntilLanded = false;  // ... or until the ninja stands again
  };
  struct Outcome {
    float gap = 0;        // smallest gap to any hazard (negative: a hit); any
                          // gap of at least `clearance` may read as larger
    double hitTime = 0;   // when the first hit comes, if any
    bool hit = false;
    int closest = -1;     // the hazard that came nearest first under the wanted gap
    double warnTime = -1; // when the gap first fell under the wanted one
  };

  // What is wanted of a choice (the autoplay's tuning).
  float clearance = 0;          // the gap to every hazard
  float landingRunSeconds = 0;  // clear running on the feet past the target

  // What was seen this frame.
  Ninja ninja;
  Box standing;  // the ninja's colliders around its position, upright
  Box crouched;  // ... in the crouched pose
  Box solid;     // ... what of them stands on the ground and bumps into it
  std::vector<Hazard> hazards;
  std::vector<Box> grounds;

  // The frame about to be planned: its length, and the game time owed to
  // the next fixed step, from the game time and this frame's length. What
  // is seen is filled in after this and stays as it is for the frame's
  // plays, which share what they can: the frames that several choices run
  // alike before they part (a jump a few frames later runs on until then)
  // are played once, and a hazard is looked at only while it can come
  // within the wanted gap.
  void startFrame(double now, float delta);
  float frame() const { return dt_; }

  // Plays the ninja forward from now with those inputs: until `horizon`
  // seconds, or (when `toHorizon` is false) until the inputs are spent, the
  // target hazard (-1: none) is behind and the ninja has run on the ground
  // for landingRunSeconds.
  Outcome play(const Inputs& in, int target, double horizon, bool toHorizon) const;
  // Seconds in the air of a jump held for `frames` frames.
  double airTime(int frames) const;
  // Which of two outcomes a player would rather have.
  bool better(const Outcome& a, const Outcome& b) const;
  bool good(const Outcome& o) const { return !o.hit && o.gap >= clearance; }

 private:
  // The ninja being played forward.
  struct Run {
    float x = 0, y = 0, vy = 0;
    float counter = 0;  // what is left of the jump's hold
    bool grounded = false, jumping = false;
    bool crouchedBox = false;  // the crouched pose is on
    bool zBefore = false;      // Z was held in the frame before
    bool down = false;         // Down is held in this frame
    bool past = false;         // the target is behind
    double t = 0;
    double landedAt = -1, settledAt = -1;
    double owed = 0;
  };
  // A run and what it met, at the end of a frame.
  struct Snapshot {
    Run run;
    Outcome out;
  };
  // How a choice starts: running on (or crouching, `down`), or holding Z
  // from the first frame (`z`, with Z `alreadyHeld` or not), for `frames`
  // frames before it does anything else.
  struct Start {
    int frames = 0;
    bool z = false, down = false, alreadyHeld = false;
  };
  // Those first frames towards a target, played as far as some choice
  // needed them.
  struct Prefix {
    Start kind;
    int target = -1;
    double horizon = 0;
    std::vector<Snapshot> frames;  // [f]: at the end of frame f; [0]: the start
    int endedAt = 0;               // the frame the play ended in (hit, horizon), or 0
  };
  Run start(const Inputs& in, int target) const;
  // The first frames of `in` that run alike for every choice that starts
  // the same way and is not done with yet: those can be shared.
  static Start sharedStart(const Inputs& in);
  const Prefix& prefix(const Start& kind, int target, double horizon) const;
  void prepare() const;
  bool fixedSteps(Run& run, int target, Outcome& out) const;
  bool hits(const Box& me, double t, Outcome& out) const;
  bool moveOneStep(Run& run) const;
  void readControls(Run& run, const Inputs& in, int f) const;
  bool settled(Run& run, const Inputs& in, int f) const;
  bool meetGround(float x, float before, float& y, float& vy) const;
  bool standsOn(float x, float feet) const;

  float dt_ = 0;
  double owed_ = 0;
  // Per frame, made on the first play (reused, so that a frame allocates
  // nothing once warm): for each hazard the stretch of time in which it
  // can come within the wanted gap, and the shared first frames.
  struct Near {
    double from = 0, to = 0;
  };
  mutable bool prepared_ = false;
  mutable std::vector<Near> near_;
  mutable std::vector<Prefix> prefixes_;
  mutable std::size_t prefixCount_ = 0;
};

}  // namespace kage
