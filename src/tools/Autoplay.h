// Layer tools/: helpers for watching, soaking and benchmarking. Uses every
// layer and the game's components.
//
// Autoplay: the ninja plays itself, through the same keys a player presses,
// so that long runs can be watched, soaked and benchmarked (`kage
// --autoplay`, in the window or headless). Without that option it does
// nothing at all, so the game scenes carry it always.
//
// Every frame, once every component has had its per-frame step (it runs as a
// routine), it looks ahead of the object "Player" for the shown colliders of
// what kills ("Enemy", "Obstaculo", "Barril", "DestroyShuriken"; the shield
// is not counted on), for the ground (ledges included) and for holes in the
// line the ninja runs on (pits; their "Obstaculo" catchers lie below). How
// far it looks grows with the ninja's Speed. Then it plays forward, with the
// ninja's own speed, jump force, hold time, gravity and boxes (the crouched
// box is the one the animation's crouch state puts on), and with the fixed
// steps falling where the runtime's will, the few things a player could do:
// run on, crouch, or jump now or a little later, holding Z for a short hop
// or up to the longest jump, from a crouch or not. Hazards move along their
// velocities and fall under their gravity; a hopper is taken to go up as
// high as it hops once its lock after the last hop runs out. It takes the
// gentlest choice that keeps the wanted clearance all the way past the
// hazard and for a short run on the ground after it: running on before
// crouching, crouching before jumping, a short hop before a long one, and
// it waits while a later jump would do. In the air it lets go of Z as soon
// as the rest of the jump is safe, and pulls down (Down) when landing sooner
// is what saves it. When nothing keeps the clearance it takes whatever goes
// furthest. An enemy, or a barrel while shurikens are to spare, that is the
// first thing in the shuriken's path and within reach is shot at (X) as
// well, and an enemy that a shuriken in flight will kill first is no longer
// jumped over.
//
// Keys go in through Input::keyDown/keyUp: they take effect at the next
// frame's input phase, a frame of reaction like a person's. It never moves
// the body itself, and it lets go of its keys when its scene goes.
//
// Scene data, every field optional (the defaults suit the game scene):
//
//   { "type": "Autoplay",
//     "lookAheadSeconds": 1.6,   how far ahead it looks, in seconds of running
//                                at the ninja's current speed ...
//     "lookAheadExtra": 3,       ... plus this many units
//     "clearance": 0.15,         the gap it wants between the ninja's box and
//                                any hazard's, units
//     "landingRunSeconds": 0.2,  clear running it wants on its feet once past
//                                a hazard (time to meet the next)
//     "throwDistance": 14,       shoots at targets at most this far ahead
//     "aimTolerance": 0.1,       the shuriken's line must cross the target's
//                                box by this much
//     "barrelReserve": 2,        shurikens kept back: barrels are shot only
//                                with more than this many
//     "crouchState": "crouch" }  the animation state of the crouched pose
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Input.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Animator;
class BoxCollider;
class JumpEnemy;
struct AnimatorBox;
class Player;

class Autoplay : public Component {
  KAGE_COMPONENT(Autoplay)

 public:
  static void describe(Fields<Autoplay>& f);

  // Tuning.
  float lookAheadSeconds = 1.6f;
  float lookAheadExtra = 3;
  float clearance = 0.15f;
  float landingRunSeconds = 0.2f;
  float throwDistance = 14;
  float aimTolerance = 0.1f;
  int barrelReserve = 2;
  std::string crouchState = "crouch";

  // What it is doing, for dumps and tests: "" (off), "run", "crouch",
  // "wait" (a jump is coming), "jump", "fall" (pulling down in the air).
  std::string action;
  int jumps = 0;
  int crouches = 0;
  int throws = 0;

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
  };

  void onFirstFrame() override;
  void onHide() override;
  void onRemove() override;

 private:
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

  Routine drive();
  void step();
  bool readNinja();
  void readBoxes(const Object& self, const Object& o, const BoxCollider* posed, const AnimatorBox* crouchBox,
                 bool& any);
  // Seconds in the air of a jump held for `frames` frames.
  double airTime(int frames) const;
  void look();
  void addGaps(float from, float to);
  void watchHopper(const Object& o, const JumpEnemy& hopper, Hazard& h);
  // Plays the ninja forward from now with those inputs: until `horizon`
  // seconds, or (when `toHorizon` is false) until the inputs are spent, the
  // target hazard (-1: none) is behind and the ninja has run on the ground
  // for landingRunSeconds.
  Outcome simulate(const Inputs& in, int target, double horizon, bool toHorizon) const;
  bool better(const Outcome& a, const Outcome& b) const;
  bool meetGround(float x, float before, float& y, float& vy) const;
  bool standsOn(float x, float feet) const;
  bool good(const Outcome& o) const { return !o.hit && o.gap >= clearance; }
  void planOnGround();
  void planInAir();
  void takeOff();
  void maybeThrow();
  // The hazard that a shuriken flying right from (x, y) at `vx` meets
  // first, or -1; `when` gets the time it meets it.
  int firstInLine(float x, float y, float vx, double* when) const;
  bool onTarget(const Hazard& h, double when, float y) const;
  void markDoomed();
  void hold(Key key, bool& held, bool down);
  void releaseAll();

  Ref<Player> player_;
  Ref<Animator> anim_;
  Box standing_;  // the ninja's colliders around its position, upright
  Box crouched_;  // ... in the crouched pose
  Box solid_;     // ... what of them stands on the ground and bumps into it
  bool anySolid_ = false;
  bool haveStanding_ = false;
  bool crouchHelps_ = false;
  float groundY_ = 0;
  bool haveGround_ = false;
  Ninja ninja_;
  float dt_ = 0;
  double owed_ = 0;  // game time owed to the next fixed step
  float shurikenRadius_ = 0;

  std::vector<Hazard> hazards_;
  std::vector<Box> grounds_;
  struct Flying {
    Vec2 at;
    float vx = 0;
  };
  std::vector<Flying> shurikens_;
  // When the hoppers in sight last went up.
  struct Hop {
    ObjectId object = 0;
    double at = 0;
  };
  std::array<Hop, 8> hops_{};
  std::size_t nextHop_ = 0;

  // The later jump waited for in the last frame.
  struct Waiting {
    Inputs in;
    bool valid = false;
  };
  Waiting waiting_;

  bool zHeld_ = false;
  bool downHeld_ = false;
  bool running_ = false;
};

}  // namespace kage
