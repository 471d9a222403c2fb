// The runner workload, twice in one binary: once built by the runtime from
// scene data (bench/runner/) with the game's own components, once as a bare
// Box2D program of the same world. Their ratio is what the runtime adds on
// top of the physics. Both run frames of 1/60 s with fixed physics steps of
// 0.02 s and no rendering, for 3,600 frames (one minute of play) and 36,000
// (ten), to show whether the cost of a frame grows with the length of a run.
//
// The world:
//   - a player box 0.8 x 1.6 running right at 8 units/s, rising by 0.012
//     every second, gravity 30, jumping (vertical speed 10) when it stands on
//     the ground and at least 1.2 s have passed since its last jump;
//   - 25-unit blocks streamed while the generator is less than 60 units
//     ahead of the player, removed when more than 40 behind; each block holds
//     a static ground box 25 x 1, 20 trigger coins (radius 0.3) on an arc 1.5
//     to 3.5 units up, 4 trigger obstacles 0.8 x 0.8, 3 dynamic enemies
//     (radius 0.4) whose horizontal speed is set to -0.4 every frame, and a
//     trigger barrel 0.8 x 1;
//   - every frame each coin measures its distance to the player (the magnet
//     check); a coin the player touches is removed.
//
// Where the game's components make the Kage side differ from that:
//   - MapGenerator adds at most one block per fixed step, not per frame, and
//     keeps its own position one block pitch (25) ahead of the block it
//     placed last: it streams while its position is left of a point 60 units
//     ahead of the player (a child of the player), so the newest block's
//     centre may stand up to 85 units ahead. The bare program does the same.
//   - PlatformeDestroyer removes a block once the block's centre is left of
//     a point 40 units behind the player (a child of the player), at the end
//     of that frame; the bare program removes it at once, in the same frame.
//   - Coin measures its distance to the object of the player's PlayerPowerup
//     (read through a reference every frame) and moves only while the magnet
//     runs (never here). A coin touched by the player also starts no pick-up
//     effect or sound here: the player has no Player component, so the
//     coin "just goes", which is the game's path for a non-counting touch.
//   - The player's run and jump, and the enemies' walk, are small
//     components of this benchmark (RunnerPlayer, RunnerWalker): the game's
//     Player answers input, holds jumps and needs the HUD, which are not part
//     of the workload. The ground test is the runtime's circle-overlap query
//     (radius 0.1 at the player's feet), the bare one a Box2D AABB query.
//   - Every collider without a body of its own up its hierarchy gets its
//     own static body (the runtime's rule), as does each bare collider.
//   - Contacts: both sides of every begun contact with a trigger are handed
//     to every component of both objects (onTrigger); the bare program looks
//     only for player-coin pairs.
//
// The counting allocator below counts every operator new (Box2D's own
// small-block allocator sits on malloc and pools its blocks). "allocs/frame"
// is the mean over the steady frames: those after the first 10 s in which
// no block was added or removed (a new block is a template copy, which
// allocates by nature). Frames in which coins are taken count as steady.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/Fields.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "physics/Physics.h"

// ---- Counting allocator --------------------------------------------------

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
// The counted new above takes its memory from malloc, so free is its match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace kage {

// ---- The benchmark's own components ---------------------------------------

class RunnerPlayer : public Component {
  KAGE_COMPONENT(RunnerPlayer)
 public:
  static void describe(Fields<RunnerPlayer>& f) {
    f.field("Speed", &RunnerPlayer::Speed)
        .field("SpeedGain", &RunnerPlayer::SpeedGain)
        .field("JumpSpeed", &RunnerPlayer::JumpSpeed)
        .field("JumpInterval", &RunnerPlayer::JumpInterval)
        .field("checkRadius", &RunnerPlayer::checkRadius)
        .field("feetPos", &RunnerPlayer::feetPos)
        .field("WhatIsGround", &RunnerPlayer::WhatIsGround);
  }
  float Speed = 8;
  float SpeedGain = 0.012f;
  float JumpSpeed = 10;
  float JumpInterval = 1.2f;
  float checkRadius = 0.1f;
  ObjectRef feetPos;
  LayerMask WhatIsGround;
  double lastJump = -1e9;

  void onFirstFrame() override { body_ = object().get<Body>(); }
  void onFrame() override {
    Body* body = body_.get();
    if (!body) return;
    const Time& t = runtime().time();
    Speed += SpeedGain * static_cast<float>(t.delta());
    Vec2 v{Speed, body->velocity().y};
    Object* feet = feetPos.get();
    Vec3 at = feet ? feet->position() : object().position();
    bool grounded = runtime().physics().overlapCircle({at.x, at.y}, checkRadius, WhatIsGround);
    if (grounded && t.now() - lastJump >= JumpInterval) {
      v.y = JumpSpeed;
      lastJump = t.now();
    }
    body->setVelocity(v);
  }

 private:
  Ref<Body> body_;
};

class RunnerWalker : public Component {
  KAGE_COMPONENT(RunnerWalker)
 public:
  static void describe(Fields<RunnerWalker>& f) { f.field("speed", &RunnerWalker::speed); }
  float speed = -0.4f;
  void onFirstFrame() override { body_ = object().get<Body>(); }
  void onFrame() override {
    if (Body* b = body_.get()) b->setVelocity({speed, b->velocity().y});
  }

 private:
  Ref<Body> body_;
};

KAGE_REGISTER(RunnerPlayer)
KAGE_REGISTER(RunnerWalker)

}  // namespace kage

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kFixedStep = 0.02;
// The first 10 s fill the runtime's kept lists (slots, removals, contacts)
// to the size the run needs; the frames after them are the steady ones.
constexpr long kWarmUpFrames = 600;

struct Totals {
  long steadyFrames = 0;
  long steadyAllocations = 0;
  double distance = 0;  // where the player got to, to compare the two worlds
};

// ---- Kage, from scene data ----------------------------------------------------

Totals runKage(benchmark::State& state, long frames) {
  Totals totals;
  for (auto _ : state) {
    state.PauseTiming();
    kage::Log::setEcho(false);
    kage::Random::seed(1);
    auto rt = std::make_unique<kage::Runtime>(kage::Runtime::Options{KAGE_BENCH_RUNNER, "/tmp", false});
    if (!rt->loadSceneNow("runner")) {
      state.SkipWithError(rt->lastError().c_str());
      return totals;
    }
    state.ResumeTiming();
    for (long f = 0; f < frames; ++f) {
      std::size_t before = rt->objects().size();
      long allocs = g_allocations.load(std::memory_order_relaxed);
      rt->frame(kFrame);
      long made = g_allocations.load(std::memory_order_relaxed) - allocs;
      std::size_t after = rt->objects().size();
      // A block is 30 objects; a frame that only lost coins is steady.
      bool blockChange = after > before || before - after >= 29;
      if (!blockChange && f >= kWarmUpFrames) {
        totals.steadyFrames += 1;
        totals.steadyAllocations += made;
      }
    }
    state.PauseTiming();
    if (kage::Object* p = rt->find("Player")) totals.distance = p->position().x;
    rt.reset();
    state.ResumeTiming();
  }
  return totals;
}

// ---- Bare Box2D ---------------------------------------------------------------

struct BareBlock {
  b2Body* ground = nullptr;
  std::vector<b2Body*> coins;
  std::vector<b2Body*> statics;  // obstacles and the barrel
  std::vector<b2Body*> enemies;
  float x = 0;
};

enum class What : std::uintptr_t { Ground = 1, Coin, Other, Enemy, Player };

struct Listener : b2ContactListener {
  std::vector<b2Body*> touched;
  void BeginContact(b2Contact* c) override {
    b2Fixture* a = c->GetFixtureA();
    b2Fixture* b = c->GetFixtureB();
    auto what = [](b2Fixture* f) { return static_cast<What>(f->GetUserData().pointer); };
    if (what(a) == What::Player && what(b) == What::Coin) touched.push_back(b->GetBody());
    if (what(b) == What::Player && what(a) == What::Coin) touched.push_back(a->GetBody());
  }
};

struct GroundQuery : b2QueryCallback {
  bool found = false;
  b2Vec2 centre;
  float radius = 0;
  bool ReportFixture(b2Fixture* f) override {
    if (static_cast<What>(f->GetUserData().pointer) != What::Ground) return true;
    b2CircleShape circle;
    circle.m_radius = radius;
    b2Transform at;
    at.Set(centre, 0);
    if (b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) {
      found = true;
      return false;
    }
    return true;
  }
};

b2Body* addStatic(b2World& w, float x, float y, const b2Shape& shape, bool sensor, What what) {
  b2BodyDef def;
  def.position.Set(x, y);
  b2Body* b = w.CreateBody(&def);
  b2FixtureDef fd;
  fd.shape = &shape;
  fd.isSensor = sensor;
  fd.userData.pointer = static_cast<std::uintptr_t>(what);
  b->CreateFixture(&fd);
  return b;
}

void addBlock(b2World& w, float x, std::vector<BareBlock>& blocks) {
  BareBlock block;
  block.x = x;
  b2PolygonShape ground;
  ground.SetAsBox(12.5f, 0.5f);
  block.ground = addStatic(w, x, 0, ground, false, What::Ground);
  b2CircleShape coin;
  coin.m_radius = 0.3f;
  for (int i = 0; i < 20; ++i) {
    float cy = 0.5f + 1.5f + 2.0f * std::sin(3.14159265f * static_cast<float>(i) / 19);
    block.coins.push_back(addStatic(w, x - 11.4f + 1.2f * static_cast<float>(i), cy, coin, true, What::Coin));
  }
  b2PolygonShape obstacle;
  obstacle.SetAsBox(0.4f, 0.4f);
  for (int i = 0; i < 4; ++i)
    block.statics.push_back(addStatic(w, x - 9 + 6.0f * static_cast<float>(i), 0.9f, obstacle, true, What::Other));
  b2PolygonShape barrel;
  barrel.SetAsBox(0.4f, 0.5f);
  block.statics.push_back(addStatic(w, x + 10, 1.0f, barrel, true, What::Other));
  b2CircleShape enemy;
  enemy.m_radius = 0.4f;
  for (int i = 0; i < 3; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.position.Set(x - 6 + 7.0f * static_cast<float>(i), 0.9f);
    b2Body* b = w.CreateBody(&def);
    b2FixtureDef fd;
    fd.shape = &enemy;
    fd.density = 1;
    fd.friction = 0.4f;
    fd.userData.pointer = static_cast<std::uintptr_t>(What::Enemy);
    b->CreateFixture(&fd);
    block.enemies.push_back(b);
  }
  blocks.push_back(std::move(block));
}

void removeBlock(b2World& w, BareBlock& block) {
  w.DestroyBody(block.ground);
  for (b2Body* b : block.coins)
    if (b) w.DestroyBody(b);
  for (b2Body* b : block.statics) w.DestroyBody(b);
  for (b2Body* b : block.enemies) w.DestroyBody(b);
}

double runBare(benchmark::State& state, long frames) {
  double distance = 0;
  for (auto _ : state) {
    b2World world({0, -30});
    Listener listener;
    world.SetContactListener(&listener);
    b2BodyDef pd;
    pd.type = b2_dynamicBody;
    pd.fixedRotation = true;
    pd.position.Set(0, 1.3f);
    b2Body* player = world.CreateBody(&pd);
    b2PolygonShape box;
    box.SetAsBox(0.4f, 0.8f);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 1;
    fd.friction = 0;
    fd.userData.pointer = static_cast<std::uintptr_t>(What::Player);
    player->CreateFixture(&fd);

    std::vector<BareBlock> blocks;
    float generator = -25;
    float speed = 8;
    double now = 0, debt = 0, lastJump = -1e9;
    float magnetSum = 0;
    for (long f = 0; f < frames; ++f) {
      now += kFrame;
      debt += kFrame;
      while (debt + 1e-9 >= kFixedStep) {
        debt -= kFixedStep;
        if (generator < player->GetPosition().x + 60) {
          generator += 25;
          addBlock(world, generator, blocks);
        }
        world.Step(static_cast<float>(kFixedStep), 8, 3);
        for (b2Body* c : listener.touched)
          for (auto& b : blocks)
            for (b2Body*& slot : b.coins)
              if (slot == c) {
                world.DestroyBody(slot);
                slot = nullptr;
              }
        listener.touched.clear();
      }
      // The frame: run, jump, walk, the magnet check, removal behind.
      speed += 0.012f * static_cast<float>(kFrame);
      b2Vec2 p = player->GetPosition();
      GroundQuery q;
      q.centre = {p.x, p.y - 0.8f};
      q.radius = 0.1f;
      b2AABB aabb;
      aabb.lowerBound = q.centre - b2Vec2(0.1f, 0.1f);
      aabb.upperBound = q.centre + b2Vec2(0.1f, 0.1f);
      world.QueryAABB(&q, aabb);
      b2Vec2 v{speed, player->GetLinearVelocity().y};
      if (q.found && now - lastJump >= 1.2) {
        v.y = 10;
        lastJump = now;
      }
      player->SetLinearVelocity(v);
      for (auto& b : blocks) {
        for (b2Body* e : b.enemies) e->SetLinearVelocity({-0.4f, e->GetLinearVelocity().y});
        for (b2Body* c : b.coins)
          if (c) magnetSum += (c->GetPosition() - p).Length();
      }
      while (!blocks.empty() && blocks.front().x < p.x - 40) {
        removeBlock(world, blocks.front());
        blocks.erase(blocks.begin());
      }
    }
    benchmark::DoNotOptimize(magnetSum);
    distance = player->GetPosition().x;
    for (auto& b : blocks) removeBlock(world, b);
  }
  return distance;
}

void BM_RunnerKage(benchmark::State& state) {
  long frames = state.range(0);
  Totals t = runKage(state, frames);
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(frames * state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["distance"] = t.distance;
  state.counters["allocs/frame"] =
      t.steadyFrames ? static_cast<double>(t.steadyAllocations) / static_cast<double>(t.steadyFrames) : 0;
}

void BM_RunnerBareBox2D(benchmark::State& state) {
  long frames = state.range(0);
  state.counters["distance"] = runBare(state, frames);
  state.counters["us/frame"] = benchmark::Counter(static_cast<double>(frames * state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_RunnerKage)->Arg(3600)->Arg(36000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RunnerBareBox2D)->Arg(3600)->Arg(36000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
