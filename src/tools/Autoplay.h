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
// Each frame reads as that plan: AutoplayLook.cpp reads the ninja and what
// lies ahead into a Lookahead (tools/Lookahead.h), which plays the choices
// forward; Autoplay.cpp chooses among them, presses the keys and shoots.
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
#include "tools/Lookahead.h"

namespace kage {

class Animator;
class BoxCollider;
class Body;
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
  // The real time the looking and choosing of every Autoplay took, in
  // seconds, for the game benchmark's share of the autoplay (not in dumps:
  // it differs run to run).
  inline static double costSeconds = 0;
  int jumps = 0;
  int crouches = 0;
  int throws = 0;

  void onFirstFrame() override;
  void onHide() override;
  void onRemove() override;

 private:
  using Box = Lookahead::Box;
  using Kind = Lookahead::Kind;
  using Hazard = Lookahead::Hazard;
  using Inputs = Lookahead::Inputs;
  using Outcome = Lookahead::Outcome;
  // The jumps weighed on the ground, and the best choice so far.
  struct Search;

  // Every frame: look, play the choices forward, choose, press.
  Routine drive();
  void step();

  // Look (AutoplayLook.cpp): the ninja, then what lies ahead of it.
  bool readNinja();
  Player* findPlayer();
  void readState(Player& p);
  void readPose(const Object& self);
  void readBoxes(const Object& self, const Object& o, const BoxCollider* posed, const AnimatorBox* crouchBox,
                 bool& any);
  void look();
  void see(const Object& o, LayerMask ground, float from, float to);
  Hazard hazardOf(const Object& o, Kind kind, const Box& b, const Body* body);
  void watchHopper(const Object& o, const JumpEnemy& hopper, Hazard& h);
  void addGaps(float from, float to);

  // Choose: on the ground, what gets past the trouble most gently; in the
  // air, how long to hold and whether to pull down.
  void choose();
  void planOnGround();
  Search startSearch(const Outcome& run) const;
  bool tryCrouch(Search& s, const Outcome& run);
  int jumpNow(Search& s) const;
  bool waitForLaterJump(Search& s, int nowHold);
  bool keepWaiting(const Search& s, int longest);
  void takeBest(const Search& s);
  void planInAir();
  void planHold();

  // Press.
  void runOn();
  void crouch();
  void waitToJump(const Inputs& in);
  void takeOff();
  void pullDown();
  void hold(Key key, bool& held, bool down);
  void releaseAll();

  // Shoot: at an enemy or a barrel first in the shuriken's path, and mark
  // what the shurikens in flight will kill.
  void maybeThrow();
  // The hazard that a shuriken flying right from (x, y) at `vx` meets
  // first, or -1; `when` gets the time it meets it.
  int firstInLine(float x, float y, float vx, double* when) const;
  bool onTarget(const Hazard& h, double when, float y) const;
  void markDoomed();

  Ref<Player> player_;
  Ref<Animator> anim_;
  Lookahead ahead_;  // what is seen, and the ninja played forward through it
  bool anySolid_ = false;
  bool haveStanding_ = false;
  bool crouchHelps_ = false;
  float groundY_ = 0;
  bool haveGround_ = false;
  float shurikenRadius_ = 0;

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
