// Physics: trigger contacts (both sides, compound bodies, removal, hiding,
// which pairs meet at all), overlap queries against layers, bodies and their
// objects moving together, and a run across many ground seams at speed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "physics_assets";
const fs::path kFixtures = fs::path(KAGE_FIXTURES);

// One onTrigger call, by names, so that it survives the objects.
struct Heard {
  // The names are copied as strings during the call, so a record can still be read after its
  // object has been removed. The fields `at` and `own` differ when a collider sits on a child: the
  // parent's probe writes its own name in `at` and the child's in `own`.
  std::string at;     // the object whose component heard it
  std::string own;    // the object of our collider
  std::string other;  // the object of the other collider
  std::string tag;
  bool otherIsTrigger;
  // Memberwise equality lets a test compare a whole list of contacts with one EXPECT_EQ; the
  // stream operator below gives gtest readable text when the lists differ.
  friend bool operator==(const Heard&, const Heard&) = default;
};
std::ostream& operator<<(std::ostream& os, const Heard& h) {
  return os << h.at << ": " << h.own << " touched " << h.other << " [" << h.tag << (h.otherIsTrigger ? ", trigger]" : "]");
}

// Shared by all probes of all runtimes, in the order the calls came. The fixture's constructor
// empties it, and a test that builds a Runtime per case has to empty it per case too, or the
// counts run on from one case to the next.
std::vector<Heard> g_heard;

}  // namespace

// Writes down every contact its object hears of.
class PhysicsTestProbe : public Component {
  KAGE_COMPONENT(PhysicsTestProbe)
 public:
  static void describe(Fields<PhysicsTestProbe>&) {}
  void onTrigger(const Contact& c) override {
    // `isTrigger` describes the other collider, not ours: a solid body inside a trigger writes
    // true, while the trigger writes false for the solid body.
    g_heard.push_back({object().name(), c.own->object().name(), c.object->name(), c.tag, c.isTrigger});
  }
};
KAGE_REGISTER(PhysicsTestProbe)

// Drives its body at a constant horizontal speed after settling, and records
// the velocity and height each physics step left it with.
class PhysicsTestRunner : public Component {
  KAGE_COMPONENT(PhysicsTestRunner)
 public:
  static void describe(Fields<PhysicsTestRunner>&) {}
  float speed = 12;
  int settleSteps = 10;
  std::vector<Vec2> velocities;
  std::vector<float> heights;

  // Reads what the last step left before it overwrites the speed, so a seam that slowed the body
  // shows up in the record. With settleSteps at 25, calls 1 to 25 only count down, call 26 gives
  // the first push, and call 27 makes the first record.
  void onFixedStep() override {
    Body& b = *object().get<Body>();
    if (settleSteps > 0) {
      --settleSteps;
      return;
    }
    // On the first push there is no pushed step to look at yet. Without this test the record would
    // open with the settled body's horizontal speed of about 0, and the slowest speed found would
    // be that one.
    if (pushing_) {
      velocities.push_back(b.velocity());
      heights.push_back(object().position().y);
    }
    pushing_ = true;
    // The vertical speed is passed through, so gravity still holds the body down and a bump from a
    // seam stays visible in the next record.
    b.setVelocity({speed, b.velocity().y});
  }

 private:
  bool pushing_ = false;
};
KAGE_REGISTER(PhysicsTestRunner)

namespace {

class PhysicsTest : public ::testing::Test {
 protected:
  // The log's echo is switched off for the whole process, not for this fixture's runtime, which is
  // why the destructor has to switch it on again for the tests that follow.
  PhysicsTest() : rt({kAssets, fs::temp_directory_path()}) {
    g_heard.clear();
    Log::clear();
    Log::setEcho(false);
  }
  ~PhysicsTest() override { Log::setEcho(true); }

  // `at` is a world position even when a parent is given, because it goes through setPosition and
  // not setLocalPosition: a child made at {0, 20} under a parent at {0, 20} has a local position
  // of zero.
  Object& make(const std::string& name, Vec2 at, Object* parent = nullptr) {
    Object& o = rt.createObject(name, parent);
    o.setPosition(at);
    return o;
  }
  // A body that stays where it is put unless told otherwise.
  Body& floating(Object& o, BodyKind kind = BodyKind::Dynamic) {
    Body& b = o.add<Body>();
    b.setKind(kind);
    b.setGravityScale(0);
    return b;
  }
  // An object given a box or a circle but no Body gets a static body of its own. `smoothTop` is
  // not a parameter here: a test that wants it sets the field afterwards and calls setBox again,
  // which rebuilds the shapes.
  BoxCollider& box(Object& o, Vec2 size, bool trigger = false) {
    auto& c = o.add<BoxCollider>();
    c.setTrigger(trigger);
    c.setBox(size, {});
    return c;
  }
  CircleCollider& circle(Object& o, float radius, bool trigger = false) {
    auto& c = o.add<CircleCollider>();
    c.setTrigger(trigger);
    c.setCircle(radius, {});
    return c;
  }
  PhysicsTestProbe& probe(Object& o) { return o.add<PhysicsTestProbe>(); }
  void steps(int n = 1) {
    // A frame exactly one fixed step long runs one physics step, so counts of steps convert
    // straight to time: 50 of them are one second at 0.02 s each.
    for (int i = 0; i < n; ++i) rt.frame(Time::kFixedStep);
  }
  std::vector<Heard> heardAt(const std::string& name) const {
    std::vector<Heard> out;
    for (auto& h : g_heard)
      if (h.at == name) out.push_back(h);
    return out;
  }
  LayerMask layers(std::initializer_list<const char*> names) const {
    LayerMask m;
    // A layer's number is the position of its bit, so a layer numbered 3 adds 8 to the mask, and
    // several names combine by or.
    for (const char* n : names) m.bits |= 1u << rt.layerNamed(n);
    return m;
  }

  // Tests that go through a table of set-ups mostly build a local Runtime per row instead of using
  // this one, so no body or contact of one row can reach the next.
  Runtime rt;
};

// ---- Trigger contacts ------------------------------------------------------------

TEST_F(PhysicsTest, ATriggerContactIsHeardOnBothSidesOnceWhenItBegins) {
  Object& coin = make("Coin", {0, 0});
  coin.setTag("Coin");
  box(coin, {1, 1}, true);
  probe(coin);
  // The ninja carries the dynamic body the pair needs to make a contact at all; the coin has no
  // Body and stands as a static trigger. At 3 units apart the two unit boxes leave a gap of 2.
  Object& ninja = make("Ninja", {3, 0});
  ninja.setTag("Player");
  Body& body = floating(ninja);
  box(ninja, {1, 1});
  probe(ninja);

  steps(3);
  EXPECT_TRUE(g_heard.empty()) << "apart, nothing touches";

  ninja.setPosition({0.5f, 0});
  // The boxes overlap by half a unit through all five steps, yet one record per side is expected:
  // the call comes when touching begins, not in each step it lasts.
  steps(5);
  EXPECT_EQ(heardAt("Coin"), (std::vector<Heard>{{"Coin", "Coin", "Ninja", "Player", false}}));
  EXPECT_EQ(heardAt("Ninja"), (std::vector<Heard>{{"Ninja", "Ninja", "Coin", "Coin", true}}));

  // Leaving and coming back is a new contact.
  body.setVelocity({20, 0});
  // Ten steps at 20 units per second carry it 4 units, from 0.5 to 4.5. The boxes part at 1, so
  // the old contact has ended before the ninja is put back.
  steps(10);
  ninja.setPosition({0, 0});
  body.setVelocity({});
  steps(1);
  EXPECT_EQ(heardAt("Coin").size(), 2u);
  EXPECT_EQ(heardAt("Ninja").size(), 2u);
}

// A collider on a child attaches to the body of its parent, whichever of the
// two is created first; its contacts reach the child and the parent.
TEST_F(PhysicsTest, AChildColliderRidesItsParentsBodyAndBothHearItsContacts) {
  // The third order puts the trigger on the enemy itself, before the enemy has a body, with an
  // offset in place of the child's position.
  enum class Order { BodyFirst, ColliderFirst, ColliderFirstOnTheBodysObject };
  for (Order order : {Order::BodyFirst, Order::ColliderFirst, Order::ColliderFirstOnTheBodysObject}) {
    SCOPED_TRACE(static_cast<int>(order));
    Runtime local({kAssets, fs::temp_directory_path()});
    g_heard.clear();
    Object& enemy = local.createObject("Enemy");
    enemy.setPosition({0, 0});
    Object& shield = local.createObject("Shield", &enemy);
    shield.setLocalPosition({2, 0});
    Body* body = nullptr;
    auto addBody = [&] {
      body = &enemy.add<Body>();
      body->setGravityScale(0);
    };
    Object& carrier = order == Order::ColliderFirstOnTheBodysObject ? enemy : shield;
    if (order == Order::BodyFirst) addBody();
    auto& trigger = carrier.add<BoxCollider>();
    trigger.setTrigger(true);
    // Either the shield's local position or this offset puts the box at {2, 0}, so one flight path
    // of the shuriken serves all three orders.
    trigger.setBox({1, 1}, order == Order::ColliderFirstOnTheBodysObject ? Vec2{2, 0} : Vec2{});
    if (order != Order::BodyFirst) addBody();
    enemy.add<PhysicsTestProbe>();
    shield.add<PhysicsTestProbe>();

    // A collider made before the body first stands on a static body of its own. When the real body
    // arrives the collider has to move over to it and that static body has to go, or the count
    // below would be 2.
    EXPECT_EQ(trigger.attachedBody(), body);
    EXPECT_EQ(trigger.bodyObject(), &enemy);
    EXPECT_EQ(local.physics().bodyCount(), 1) << "no static body is left behind for the collider";

    // The shuriken flies into where the shield is, which is not where the
    // enemy's own origin is.
    Object& shuriken = local.createObject("Shuriken");
    shuriken.setTag("Shuriken");
    shuriken.setPosition({2, 3});
    auto& sb = shuriken.add<Body>();
    sb.setGravityScale(0);
    sb.setVelocity({0, -10});
    shuriken.add<CircleCollider>().setCircle(0.2f, {});
    shuriken.add<PhysicsTestProbe>();
    // At 10 units per second the shuriken covers 0.2 per step. Its lower edge reaches the box's
    // top at y = 0.5 in the 12th step, and after 20 steps it is at y = -1, out on the other side;
    // being a trigger, the box does not stop it.
    for (int i = 0; i < 20; ++i) local.frame(Time::kFixedStep);

    std::string own = carrier.name();
    std::vector<Heard> expected = {{"Shuriken", "Shuriken", own, "Untagged", true},
                                   {carrier.name(), own, "Shuriken", "Shuriken", false}};
    // The body's object hears the contact as well, but when it carries the collider itself the
    // entry above already stands for it. A second one would mean that the same contact was
    // delivered twice to one object.
    if (&carrier != &enemy) expected.push_back({"Enemy", own, "Shuriken", "Shuriken", false});
    std::vector<Heard> heard = g_heard;
    // The order in which the listeners are called is not part of this test. Their names differ, so
    // sorting by listener gives both lists one definite order.
    std::sort(heard.begin(), heard.end(), [](auto& a, auto& b) { return a.at > b.at; });
    std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.at > b.at; });
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(PhysicsTest, AColliderMovedToAnotherParentJoinsThatParentsBody) {
  Object& first = make("First", {0, 0});
  Body& firstBody = floating(first);
  Object& second = make("Second", {10, 0});
  Body& secondBody = floating(second);
  Object& loose = make("Loose", {20, 0});
  Object& shield = make("Shield", {1, 0}, &first);
  auto& trigger = box(shield, {1, 1}, true);
  // The table below starts from a collider attached to the first body; without that the step to
  // the second one would not be a change of bodies.
  ASSERT_EQ(trigger.attachedBody(), &firstBody);

  struct Case {
    Object* parent;
    Body* body;
    Object* bodyObject;
  };
  // The rows run in sequence on the same shield, so they cover body to body, body to none, none to
  // none and none back to a body. Without a body above it the collider reports no attached body,
  // and its own object as the body's object.
  const Case cases[] = {{&second, &secondBody, &second}, {&loose, nullptr, &shield}, {nullptr, nullptr, &shield},
                        {&first, &firstBody, &first}};
  for (const Case& c : cases) {
    shield.setParent(c.parent);
    steps(1);
    EXPECT_EQ(trigger.attachedBody(), c.body) << "under " << (c.parent ? c.parent->name() : "the scene");
    EXPECT_EQ(trigger.bodyObject(), c.bodyObject);
    EXPECT_TRUE(rt.physics().overlapCircle(shield.position().xy(), 0.1f, LayerMask{~0u})) << "it stays where it is";
  }
  // Just the bodies of First and Second remain. The static one the shield needed under Loose and
  // under the scene must be gone once it has joined First again.
  EXPECT_EQ(rt.physics().bodyCount(), 2) << "no static body is left behind";
}

TEST_F(PhysicsTest, AContactOfAnObjectRemovedThisFrameStillReachesIt) {
  Object& barrel = make("Barrel", {0, 0});
  box(barrel, {1, 1}, true);
  probe(barrel);
  Object& ninja = make("Ninja", {0.5f, 0});
  floating(ninja);
  box(ninja, {1, 1});
  probe(ninja);

  // Removal is put off to the end of the frame, so the barrel still takes part in this frame's
  // physics step and both sides hear the contact before it disappears.
  rt.remove(barrel);  // at the end of the coming frame
  steps(1);
  EXPECT_EQ(heardAt("Barrel").size(), 1u);
  EXPECT_EQ(heardAt("Ninja").size(), 1u);
  EXPECT_EQ(rt.find("Barrel"), nullptr) << "and it is gone after that frame";
  EXPECT_EQ(rt.physics().bodyCount(), 1) << "its static body went with it";

  g_heard.clear();
  steps(3);
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(PhysicsTest, HiddenObjectsMakeNoContactsUntilShownAgain) {
  // The last two hide the parent and not the pickup. They differ in whether the parent holds the
  // body the pickup's collider is attached to, or the collider has a static body of its own.
  enum class Hide { BeforeCreation, AfterCreation, ThroughItsParent, ItsBodysObject };
  for (Hide how : {Hide::BeforeCreation, Hide::AfterCreation, Hide::ThroughItsParent, Hide::ItsBodysObject}) {
    SCOPED_TRACE(static_cast<int>(how));
    Runtime local({kAssets, fs::temp_directory_path()});
    g_heard.clear();
    Object& holder = local.createObject("Holder");
    Object& pickup = local.createObject("Pickup", &holder);
    Object* hidden = how == Hide::ThroughItsParent || how == Hide::ItsBodysObject ? &holder : &pickup;
    if (how == Hide::ItsBodysObject) holder.add<Body>().setGravityScale(0);
    // Here the collider is added to an object that is already hidden and has to stay out of the
    // world from the start; in the other three cases it is taken out again below, after it was
    // added.
    if (how == Hide::BeforeCreation) pickup.setActive(false);
    auto& trigger = pickup.add<CircleCollider>();
    trigger.setTrigger(true);
    pickup.add<PhysicsTestProbe>();
    if (how != Hide::BeforeCreation) hidden->setActive(false);
    EXPECT_FALSE(trigger.inWorld());

    // The layer is changed while the collider is out of the world. The query after showing it
    // finds it by this layer, so the change must not be lost.
    pickup.setLayer(local.layerNamed("Coins"));
    // The ninja stands at the same point as the pickup. Asking for the pickup's layer alone keeps
    // the ninja's box from answering for it.
    LayerMask coins{1u << local.layerNamed("Coins")};

    Object& ninja = local.createObject("Ninja");
    ninja.add<Body>().setGravityScale(0);
    ninja.add<BoxCollider>();
    ninja.add<PhysicsTestProbe>();
    for (int i = 0; i < 3; ++i) local.frame(Time::kFixedStep);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_FALSE(local.physics().overlapCircle({0, 0}, 0.1f, coins));

    hidden->setActive(true);
    // No frame runs between showing the object and these checks: the collider is back in the
    // world, and found by queries, as soon as setActive returns.
    EXPECT_TRUE(trigger.inWorld());
    EXPECT_TRUE(local.physics().overlapCircle({0, 0}, 0.1f, coins));
    for (int i = 0; i < 3; ++i) local.frame(Time::kFixedStep);
    EXPECT_EQ(g_heard.size(), 2u) << "shown, the pair begins to touch";

    // Hiding ends the contact even though no step runs in between, so showing it again adds one
    // more record per side: 2 + 2 = 4.
    hidden->setActive(false);
    hidden->setActive(true);
    local.frame(Time::kFixedStep);
    EXPECT_EQ(g_heard.size(), 4u) << "shown again, the touching pair begins anew";
  }
}

// A collider of two shapes (a smooth-topped box) entering a trigger one shape
// after the other is one contact, not two.
TEST_F(PhysicsTest, APairOfCollidersIsReportedOnceHoweverManyShapesTouch) {
  Object& ground = make("Ground", {0, 0});
  box(ground, {4, 1}).smoothTop = true;
  ground.get<BoxCollider>()->setBox({4, 1}, {});  // rebuilt with its two shapes
  probe(ground);
  Object& sensor = make("Sensor", {0, 5});
  floating(sensor);
  box(sensor, {1, 1}, true);
  probe(sensor);
  steps(1);
  ASSERT_TRUE(g_heard.empty());

  struct Case {
    float y;  // the sensor's centre; the ground's top edge is at 0.5, its solid part below 0.45
    std::size_t heard;
  };
  // The counts run on from row to row, so the order of the rows matters. The sensor is 1 high: at
  // 0.98 its lower edge is at 0.48, between the solid part and the top edge; at 5 it has left,
  // which is what makes the last row a second contact.
  const Case cases[] = {
      {0.98f, 1},  // only the top edge
      {0.5f, 1},   // both shapes now
      {0.0f, 1},   // deep inside
      {5.0f, 1},   // gone
      {0.0f, 2},   // back, both at once: one new contact
  };
  for (const Case& c : cases) {
    sensor.setPosition({0, c.y});
    steps(1);
    EXPECT_EQ(heardAt("Sensor").size(), c.heard) << "at y " << c.y;
    EXPECT_EQ(heardAt("Ground").size(), c.heard) << "at y " << c.y;
  }
}

// Box2D makes no contact between two bodies of which neither is dynamic;
// scenes give moving triggers a dynamic body for this reason.
TEST_F(PhysicsTest, WhichPairsOfBodiesMakeContacts) {
  // None means an object without a Body component, whose collider gets a static body of its own.
  // That is why it behaves like Static in the table.
  enum Kind { None, Dynamic, Kinematic, Static };
  struct Side {
    Kind kind;
    bool trigger;
  };
  struct Case {
    const char* name;
    Side a, b;
    bool contact;
  };
  const Case cases[] = {
      {"dynamic solid in a trigger without body", {Dynamic, false}, {None, true}, true},
      {"dynamic trigger over a static solid", {Dynamic, true}, {Static, false}, true},
      {"dynamic trigger over a solid without body", {Dynamic, true}, {None, false}, true},
      {"trigger meets trigger", {Dynamic, true}, {Dynamic, true}, true},
      {"kinematic trigger over a dynamic solid", {Kinematic, true}, {Dynamic, false}, true},
      {"two solids are no trigger contact", {Dynamic, false}, {Dynamic, false}, false},
      {"static trigger on a static solid", {Static, true}, {None, false}, false},
      {"kinematic trigger over a static solid", {Kinematic, true}, {Static, false}, false},
      {"kinematic trigger over a kinematic trigger", {Kinematic, true}, {Kinematic, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime local({kAssets, fs::temp_directory_path()});
    g_heard.clear();
    auto build = [&](const char* name, Side s, Vec2 at) {
      Object& o = local.createObject(name);
      o.setPosition(at);
      if (s.kind != None) {
        Body& b = o.add<Body>();
        b.setKind(s.kind == Dynamic ? BodyKind::Dynamic : s.kind == Kinematic ? BodyKind::Kinematic : BodyKind::Static);
        b.setGravityScale(0);
      }
      auto& col = o.add<BoxCollider>();
      col.setTrigger(s.trigger);
      o.add<PhysicsTestProbe>();
    };
    build("A", c.a, {0, 0});
    build("B", c.b, {0.5f, 0});
    for (int i = 0; i < 2; ++i) local.frame(Time::kFixedStep);
    // One contact makes two records, one by each object's probe. Where none is expected the two
    // boxes still overlap; the kinds of the bodies or the missing trigger decide.
    EXPECT_EQ(g_heard.size(), c.contact ? 2u : 0u);
  }
}

// ---- Overlap queries ---------------------------------------------------------------

TEST_F(PhysicsTest, OverlapQueriesFindShownCollidersOnTheMaskedLayersOnly) {
  auto place = [&](const char* name, const char* layer, Vec2 at, bool trigger) -> Object& {
    Object& o = make(name, at);
    o.setLayer(rt.layerNamed(layer));
    box(o, {1, 1}, trigger);
    return o;
  };
  place("Floor", "Ground", {0, 0}, false);
  place("Coin", "Coins", {5, 0}, true);
  place("Ledge", "Ground", {10, 0}, true);  // a trigger on the ground layer counts
  place("Hidden", "Ground", {15, 0}, false).setActive(false);
  Object& crate = make("Crate", {20, 0});
  crate.setLayer(rt.layerNamed("Ground"));
  floating(crate);
  circle(crate, 0.5f);

  struct Case {
    const char* name;
    Vec2 centre;
    float radius;
    LayerMask mask;
    std::vector<std::string> found;
  };
  LayerMask ground = layers({"Ground"});
  // The floor's top is at 0.5, so a circle of 0.1 centred at 0.55 reaches it and one at 0.7 does
  // not. From {0.6, 0.6} the corner is 0.141 away, more than 0.12, though the bounding boxes
  // overlap; from {0.55, 0.55} it is 0.071. The crate's last point lies 0.636 from its centre,
  // beyond 0.5 + 0.05. The wide circle spans -0.5 to 5.5 and so stops short of the ledge.
  const Case cases[] = {
      {"feet on the floor", {0, 0.55f}, 0.1f, ground, {"Floor"}},
      {"feet in the air", {0, 0.7f}, 0.1f, ground, {}},
      {"coins are not ground", {5, 0.55f}, 0.1f, ground, {}},
      {"unless asked for", {5, 0.55f}, 0.1f, layers({"Ground", "Coins"}), {"Coin"}},
      {"triggers are found", {10, 0.55f}, 0.1f, ground, {"Ledge"}},
      {"hidden colliders are not", {15, 0.55f}, 0.1f, ground, {}},
      {"near a corner but off the shape", {0.6f, 0.6f}, 0.12f, ground, {}},
      {"on the corner", {0.55f, 0.55f}, 0.12f, ground, {"Floor"}},
      {"a round body", {20.3f, 0.3f}, 0.05f, ground, {"Crate"}},
      {"beside the round body's bounds", {20.45f, 0.45f}, 0.05f, ground, {}},
      {"a wide circle over several", {2.5f, 0}, 3.0f, layers({"Ground", "Coins"}), {"Coin", "Floor"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (Collider* col : rt.physics().overlapCircleAll(c.centre, c.radius, c.mask)) names.push_back(col->object().name());
    // The query promises no order here, so the names are sorted; the expected lists have to be
    // written in alphabetical order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found);
    EXPECT_EQ(rt.physics().overlapCircle(c.centre, c.radius, c.mask), !c.found.empty());
  }
}

TEST_F(PhysicsTest, AColliderOfTwoShapesIsFoundOnce) {
  Object& ground = make("Ground", {0, 0});
  ground.setLayer(rt.layerNamed("Ground"));
  auto& b = box(ground, {2, 1});
  b.smoothTop = true;
  b.setBox({2, 1}, {});
  // The circle spans 0.2 to 0.6 in height and so meets both the solid part and the top edge at
  // 0.5. The two hits must come back as one collider.
  auto found = rt.physics().overlapCircleAll({0, 0.4f}, 0.2f, layers({"Ground"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], &b);
}

// ---- Bodies and their objects ---------------------------------------------------------

TEST_F(PhysicsTest, WritingAnObjectsPlacementMovesItsBody) {
  LayerMask all{~0u};
  Object& ninja = make("Ninja", {0, 0});
  floating(ninja);
  box(ninja, {1, 1});
  Object& coin = make("Coin", {0, 10});  // no body: a static body of its own
  circle(coin, 0.25f, true);
  Object& holder = make("Holder", {0, 20});
  Object& pet = make("Pet", {0, 20}, &holder);
  floating(pet);
  circle(pet, 0.25f);

  ninja.setPosition({5, 3});
  coin.setPosition({-5, 3});
  holder.setPosition({0, -20});  // its child's body goes along
  // These queries run before any step: writing a position has to move the body at once, not at the
  // next frame.
  EXPECT_TRUE(rt.physics().overlapCircle({5, 3}, 0.1f, all));
  EXPECT_FALSE(rt.physics().overlapCircle({0, 0}, 0.1f, all));
  EXPECT_TRUE(rt.physics().overlapCircle({-5, 3}, 0.1f, all));
  EXPECT_FALSE(rt.physics().overlapCircle({0, 10}, 0.1f, all));
  EXPECT_TRUE(rt.physics().overlapCircle({0, -20}, 0.1f, all));

  // After a step objects take their place from their bodies. A body left behind at the old spot
  // would pull its object back here.
  steps(2);
  EXPECT_EQ(ninja.position(), (Vec3{5, 3, 0})) << "the step keeps it where it was put";
  EXPECT_EQ(pet.position(), (Vec3{0, -20, 0}));

  // A coin moved by writing its position (the magnet) meets the ninja there.
  probe(coin);
  // The probe was added just before this, so the one record it holds comes from this move and not
  // from anything the coin met earlier.
  coin.setPosition({5, 3});
  steps(1);
  EXPECT_EQ(heardAt("Coin").size(), 1u);

  // Rotation: a long thin box turned upright.
  Object& pole = make("Pole", {30, 0});
  Body& pb = floating(pole);
  pb.setFixedRotation(false);
  box(pole, {4, 0.2f});
  // Lying flat the pole reaches 0.1 above its centre, so nothing is at y = 1.5; upright, half its
  // length of 4 reaches up to y = 2.
  EXPECT_FALSE(rt.physics().overlapCircle({30, 1.5f}, 0.05f, all));
  pole.setRotation(90);
  EXPECT_TRUE(rt.physics().overlapCircle({30, 1.5f}, 0.05f, all));
  steps(2);
  EXPECT_NEAR(pole.rotation(), 90, 1e-3);
}

TEST_F(PhysicsTest, BodiesMoveByVelocityImpulseAndGravity) {
  struct Case {
    const char* name;
    BodyKind kind;
    float gravityScale, mass;
    Vec2 velocity, impulse;
    int steps;
    Vec2 wantVelocity, wantPosition;
    float tolerance;
  };
  // Rows with 0 steps read the velocity straight after the impulse, which is the impulse over the
  // mass: 4 / 2 = 2 and 4 / 0.5 = 8. A tolerance of 0 asks for exact equality, for bodies that
  // must not move at all.
  const Case cases[] = {
      {"velocity carries it", BodyKind::Dynamic, 0, 1, {3, 0}, {}, 50, {3, 0}, {3, 0}, 1e-3f},
      {"gravity scale 0 stays put", BodyKind::Dynamic, 0, 1, {}, {}, 50, {0, 0}, {0, 0}, 0},
      // Box2D integrates velocity before position: 50 steps of 0.02 s fall
      // 9.81 * 0.02^2 * (50 * 51 / 2).
      {"gravity pulls it", BodyKind::Dynamic, 1, 1, {}, {}, 50, {0, -9.81f}, {0, -5.0031f}, 1e-3f},
      {"half gravity", BodyKind::Dynamic, 0.5f, 1, {}, {}, 50, {0, -4.905f}, {0, -2.50155f}, 1e-3f},
      {"impulse over mass", BodyKind::Dynamic, 0, 2, {}, {4, 0}, 0, {2, 0}, {0, 0}, 1e-5f},
      {"a light body flies further", BodyKind::Dynamic, 0, 0.5f, {}, {4, 0}, 0, {8, 0}, {0, 0}, 1e-5f},
      {"kinematic ignores gravity", BodyKind::Kinematic, 1, 1, {0, 2}, {}, 50, {0, 2}, {0, 2}, 1e-3f},
      {"kinematic ignores impulses", BodyKind::Kinematic, 1, 1, {}, {4, 0}, 0, {0, 0}, {0, 0}, 0},
      {"static does not move", BodyKind::Static, 1, 1, {3, 0}, {}, 50, {0, 0}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime local({kAssets, fs::temp_directory_path()});
    Object& o = local.createObject("Thing");
    o.add<BoxCollider>();
    Body& b = o.add<Body>();
    b.setKind(c.kind);
    b.setGravityScale(c.gravityScale);
    b.setMass(c.mass);
    b.setVelocity(c.velocity);
    // The impulse adds to the velocity the body has, so it has to come after setVelocity, which
    // replaces it.
    b.addImpulse(c.impulse);
    for (int i = 0; i < c.steps; ++i) local.frame(Time::kFixedStep);
    EXPECT_NEAR(b.velocity().x, c.wantVelocity.x, c.tolerance);
    EXPECT_NEAR(b.velocity().y, c.wantVelocity.y, c.tolerance);
    EXPECT_NEAR(o.position().x, c.wantPosition.x, c.tolerance);
    EXPECT_NEAR(o.position().y, c.wantPosition.y, c.tolerance);
  }
}

TEST_F(PhysicsTest, ABodyWeighsItsMassWhateverItsColliders) {
  struct Case {
    const char* name;
    int boxes, circles, triggers;
  };
  const Case cases[] = {
      {"no collider", 0, 0, 0},
      {"one box", 1, 0, 0},
      {"a box and a circle on a child", 1, 1, 0},
      {"solid and trigger", 1, 0, 1},
      {"triggers only", 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime local({kAssets, fs::temp_directory_path()});
    Object& o = local.createObject("Thing");
    Body& b = o.add<Body>();
    // The mass is set before any collider exists. Each shape added afterwards must leave it at 2.5
    // and not add a weight of its own.
    b.setMass(2.5f);
    Object& child = local.createObject("Child", &o);
    child.setLocalPosition({1, 0});
    for (int i = 0; i < c.boxes; ++i) o.add<BoxCollider>();
    for (int i = 0; i < c.circles; ++i) child.add<CircleCollider>();
    for (int i = 0; i < c.triggers; ++i) child.add<BoxCollider>().setTrigger(true);
    EXPECT_NEAR(b.getMass(), 2.5f, 1e-4);
    // The impulse checks the mass the simulation really works with, not just the number handed
    // back: 5 / 2.5 = 2.
    b.addImpulse({5, 0});
    EXPECT_NEAR(b.velocity().x, 2, 1e-4);
  }
}

TEST_F(PhysicsTest, ObjectsFollowTheirBodiesAndChildrenFollowThem) {
  Object& ninja = make("Ninja", {0, 0});
  Body& b = floating(ninja);
  b.setVelocity({1, 2});
  Object& feet = make("Feet", {0, -1}, &ninja);
  Object& spinner = make("Spinner", {10, 0});
  Body& sb = floating(spinner);
  sb.setFixedRotation(false);
  box(spinner, {1, 1});
  sb.setAngularVelocity(90);

  // One second of movement: the ninja goes from the origin to {1, 2}, its feet keep their local
  // offset and end at {1, 1}, and the spinner turns 90 degrees, since angular speed is in degrees
  // per second.
  steps(50);
  EXPECT_NEAR(ninja.position().x, 1, 1e-3);
  EXPECT_NEAR(ninja.position().y, 2, 1e-3);
  EXPECT_NEAR(feet.position().x, 1, 1e-3);
  EXPECT_NEAR(feet.position().y, 1, 1e-3);
  EXPECT_EQ(feet.localPosition(), (Vec3{0, -1, 0}));
  EXPECT_NEAR(spinner.rotation(), 90, 1e-2);
  EXPECT_NEAR(sb.angularVelocity(), 90, 1e-3);

  // Hidden, a body stops where it is and goes on when shown.
  ninja.setActive(false);
  steps(50);
  EXPECT_NEAR(ninja.position().x, 1, 1e-3);
  ninja.setActive(true);
  // Nothing sets the velocity again. The body has to keep it while hidden, so that another second
  // takes it from 1 to 2.
  steps(50);
  EXPECT_NEAR(ninja.position().x, 2, 1e-3);
}

TEST_F(PhysicsTest, ResizingATriggerMovesItsShapeWithoutAFreshContact) {
  Object& ninja = make("Ninja", {0, 0});
  floating(ninja);
  auto& body = box(ninja, {1, 2}, true);
  probe(ninja);
  Object& bar = make("Bar", {0, 0.8f});  // overhead: the crouched pose ducks under it
  box(bar, {3, 0.2f});
  steps(1);
  // Standing, the box spans -1 to 1 and the bar 0.7 to 0.9, so they touch from the first step. The
  // later counts build on this one contact.
  ASSERT_EQ(heardAt("Ninja").size(), 1u);

  // Still touching the bar after the change: no new contact.
  body.setBox({1.2f, 1.9f}, {0, 0.02f});
  // The changed box spans -0.93 to 0.97 and still covers the bar. If its new shape were treated as
  // a newcomer, the pair would be reported a second time.
  steps(2);
  EXPECT_EQ(heardAt("Ninja").size(), 1u) << "resizing is not touching anew";

  // Crouched: the box is the lower half, clear of the bar.
  LayerMask all{~0u};
  body.setBox({1, 1}, {0, -0.5f});
  EXPECT_FALSE(rt.physics().overlapCircle({0, 0.5f}, 0.05f, all));
  EXPECT_TRUE(rt.physics().overlapCircle({0, -0.5f}, 0.05f, all));
  // The crouched box ends at 0, well below the bar. These steps let the old contact end; without
  // them standing up again would not count as a new one.
  steps(2);
  EXPECT_EQ(heardAt("Ninja").size(), 1u);
  body.setBox({1, 2}, {});
  steps(2);
  EXPECT_EQ(heardAt("Ninja").size(), 2u) << "stood up into the bar again";
}

TEST_F(PhysicsTest, RemovedObjectsTakeTheirBodiesWithThem) {
  Object& enemy = make("Enemy", {0, 0});
  floating(enemy);
  box(enemy, {1, 1});
  Object& shield = make("Shield", {1, 0}, &enemy);
  box(shield, {0.5f, 1}, true);
  Object& coin = make("Coin", {5, 0});
  circle(coin, 0.25f, true);
  // Two bodies for three colliders: the enemy's, which its shield is attached to, and the coin's
  // own static one. Removing the enemy takes its child along, so no static body may appear for the
  // shield.
  EXPECT_EQ(rt.physics().bodyCount(), 2);
  rt.remove(enemy);
  steps(1);
  EXPECT_EQ(rt.physics().bodyCount(), 1);
  rt.remove(coin);
  steps(1);
  EXPECT_EQ(rt.physics().bodyCount(), 0);
}

// ---- Running over block seams ------------------------------------------------------------

// A box runner pushed at constant speed across 20 adjacent ground boxes.
// Plain boxes catch it on some seams (Box2D's ghost collisions); smooth-topped
// boxes let it pass every one at full speed without a hop. The start is swept
// over one period of where the steps fall against the seams.
TEST_F(PhysicsTest, ARunnerCrossesManyGroundSeamsAtSpeedWithoutCatching) {
  constexpr int kBoxes = 20;
  constexpr float kSpeed = 12;
  constexpr int kPhases = 40;
  // At 12 units per second a step covers 0.24. Against seams 1 apart, the places where steps fall
  // repeat every 0.04, so 40 starts 0.001 apart go once through them all.
  constexpr float kPhaseStep = 0.001f;  // 40 of them cover the 0.04 the steps repeat at
  struct Case {
    bool smoothTop;
    bool caught;
  };
  // The plain boxes are the control: if they did not catch the runner, the smooth tops passing
  // would prove nothing about them.
  for (Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.smoothTop ? "smooth tops" : "plain boxes");
    float slowest = kSpeed, highestRise = 0, fastestUp = 0;
    for (int phase = 0; phase < kPhases; ++phase) {
      Runtime local({kAssets, fs::temp_directory_path()});
      for (int i = 0; i < kBoxes; ++i) {
        Object& g = local.createObject("Block" + std::to_string(i));
        // Block i covers x from i to i + 1 with its top at y = 0, so neighbours share an edge and
        // no gap lies between them.
        g.setPosition({i + 0.5f, -0.5f});
        auto& col = g.add<BoxCollider>();
        // Set before setBox, which builds the shapes; a change after it would not reach them
        // without another call.
        col.smoothTop = c.smoothTop;
        col.setBox({1, 1}, {});
      }
      // Dropped and settled first, as after a landing: a body resting on
      // Box2D's contact slop is what the inner corners catch.
      Object& ninja = local.createObject("Ninja");
      ninja.setPosition({0.5f + phase * kPhaseStep, 1.0f});
      ninja.add<Body>();
      ninja.add<BoxCollider>().setBox({0.8f, 1}, {});
      auto& runner = ninja.add<PhysicsTestRunner>();
      runner.speed = kSpeed;
      // The drop of 0.5 takes about 0.32 s, or 16 steps; 25 leave a few more to come to rest
      // before the first push.
      runner.settleSteps = 25;
      // The run ends before the last block does, so falling off the edge is never recorded. The
      // limit of 300 frames ends the loop if a seam holds the runner for good; a clean run needs
      // about 100.
      for (int f = 0; f < 300 && ninja.position().x < kBoxes - 1; ++f) local.frame(Time::kFixedStep);
      ASSERT_GT(runner.velocities.size(), 50u);
      // Rises are measured from the first recorded height and not from an ideal 0.5, because a
      // resting body does not sit exactly on the surface.
      float rest = runner.heights.front();
      for (std::size_t i = 0; i < runner.velocities.size(); ++i) {
        // The extremes are kept over all 40 starts: the smooth tops must pass in every one, while
        // one start that catches is enough for the plain boxes.
        slowest = std::min(slowest, runner.velocities[i].x);
        fastestUp = std::max(fastestUp, runner.velocities[i].y);
        highestRise = std::max(highestRise, runner.heights[i] - rest);
      }
    }
    if (c.caught) {
      EXPECT_LT(slowest, kSpeed - 1) << "the scene does not show the seams catching";
    } else {
      EXPECT_GT(slowest, kSpeed - 0.05f);
      EXPECT_LT(fastestUp, 0.05f);
      EXPECT_LT(highestRise, 0.005f);
    }
  }
}

// ---- Scene data ----------------------------------------------------------------------------

TEST_F(PhysicsTest, SceneDataSetsBodiesCollidersAndGravity) {
  // An assertion and not an expectation, since the lines below dereference what find returns and
  // cannot go on without the scene.
  ASSERT_TRUE(rt.loadSceneFileNow(kFixtures / "physics_scene.json")) << rt.lastError();
  EXPECT_EQ(rt.physics().gravity(), (Vec2{0, -20}));

  Object& mover = *rt.find("Mover");
  Body& mb = *mover.get<Body>();
  EXPECT_EQ(mb.kind, BodyKind::Kinematic);
  EXPECT_EQ(mb.velocity(), (Vec2{2, 0}));
  Object& crate = *rt.find("Crate");
  Body& cb = *crate.get<Body>();
  EXPECT_NEAR(cb.getMass(), 4, 1e-4);
  EXPECT_FALSE(cb.fixedRotation);
  auto& sensor = *rt.findPath("Crate/Sensor")->get<BoxCollider>();
  EXPECT_TRUE(sensor.isTrigger);
  EXPECT_EQ(sensor.bodyObject(), &crate);
  auto& floor = *rt.find("Floor")->get<BoxCollider>();
  EXPECT_TRUE(floor.smoothTop);
  EXPECT_EQ(floor.size, (Vec2{100, 2}));
  EXPECT_EQ(floor.offset, (Vec2{0, -1}));
  EXPECT_NEAR(floor.friction, 0.3f, 1e-6);
  EXPECT_NEAR(floor.bounciness, 0.2f, 1e-6);
  // The offset puts the floor's top at the object's origin.
  EXPECT_TRUE(rt.physics().overlapCircle({0, -1.5f}, 0.01f, layers({"Ground"})));
  // The floor is 2 high and its offset is -1, so it spans -2 to 0: the point at -1.5 is inside it
  // and the one at 0.5 is above it.
  EXPECT_FALSE(rt.physics().overlapCircle({0, 0.5f}, 0.01f, layers({"Ground"})));

  for (int i = 0; i < 50; ++i) rt.frame(Time::kFixedStep);
  EXPECT_NEAR(mover.position().x, 2, 1e-3);
  // Half of the scene's gravity of 20 for a second.
  EXPECT_NEAR(cb.velocity().y, -10, 1e-3);

  // Snapshots show the current velocity, apart from the scene's initial one.
  const FieldInfo* now = Body::staticType().field("velocity");
  ASSERT_NE(now, nullptr);
  // The field can be saved but is not scene data, so a scene that tries to set "velocity" is
  // refused; the starting speed is given as "initialVelocity" and keeps its value whatever the
  // body does later.
  EXPECT_FALSE(now->sceneData);
  EXPECT_EQ(now->save(cb), Json::array({0.0f, cb.velocity().y}));
  EXPECT_EQ(Body::staticType().field("initialVelocity")->save(mb), Json::array({2.0f, 0.0f}));
}

TEST_F(PhysicsTest, BadPhysicsSceneDataIsRefusedByName) {
  struct Case {
    const char* component;
    const char* expected;  // in the error
  };
  // The expected text is a part of the error that tells the writer of a scene what to mend: the
  // name of the field, or for an unknown kind the list of the allowed ones.
  const Case cases[] = {
      {R"({ "type": "Body", "kind": "floating" })", R"("dynamic", "kinematic", "static")"},
      {R"({ "type": "Body", "velocity": [1, 0] })", "velocity"},
      {R"({ "type": "BoxCollider", "size": 2 })", "size"},
      {R"({ "type": "CircleCollider", "isTrigger": "yes" })", "isTrigger"},
  };
  // The process number in the name keeps test processes running side by side from writing over
  // each other's file.
  fs::path file = fs::temp_directory_path() / ("kage_physics_bad_" + std::to_string(::getpid()) + ".json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    {
      // The inner block closes the stream before the load, so the file is complete on disk when it
      // is read.
      std::ofstream out(file);
      out << R"({ "objects": [ { "name": "Thing", "components": [ )" << c.component << " ] } ] }";
    }
    EXPECT_FALSE(rt.loadSceneFileNow(file));
    EXPECT_NE(rt.lastError().find(c.expected), std::string::npos) << rt.lastError();
  }
  fs::remove(file);
}

}  // namespace
}  // namespace kage
