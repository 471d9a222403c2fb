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
    float gap = 0;        // smallest gap to any hazard (negative: a hit)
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
  // the next fixed step, from the game time and this frame's length.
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
  struct Run;
  Run start(const Inputs& in, int target) const;
  bool fixedSteps(Run& run, int target, Outcome& out) const;
  bool hits(const Box& me, double t, Outcome& out) const;
  bool moveOneStep(Run& run) const;
  void readControls(Run& run, const Inputs& in, int f) const;
  bool settled(Run& run, const Inputs& in, int f) const;
  bool meetGround(float x, float before, float& y, float& vy) const;
  bool standsOn(float x, float feet) const;

  float dt_ = 0;
  double owed_ = 0;
};

}  // namespace kage
