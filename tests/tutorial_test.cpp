// The tutorial: the step cycle every lesson shares (done mark, 2 seconds,
// next line), the panel switcher and its per-frame log line, the controls
// each lesson makes live or dead, the trap that slows and stops the game
// until a shuriken flies, the power-up lesson's clock, the final lesson that
// saves "TutorialFinished" and hands over to the game, and whole runs of the
// tutorial scene through its on-screen controls: one from the main menu's
// first play, and one where the ninja has thrown all his shurikens before
// the trap comes.
//
// Small fixture scenes show each rule on its own; the tutorial scene itself
// (assets/scenes/tutorial.json) is played in process and by the kage binary.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "animation/Animator.h"
#include "app/CommandLine.h"
#include "core/Input.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "physics/Physics.h"
#include "run/Player.h"
#include "services/SaveStore.h"
#include "tutorial/TrapEnemyTutorial.h"
#include "tutorial/TutorialAbaixar.h"
#include "tutorial/TutorialFinal.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialPowerup.h"
#include "tutorial/TutorialPulo.h"
#include "tutorial/TutorialShuriken.h"
#include "tutorial/TutorialShurikenRefill.h"
#include "ui/Label.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kAssets = KAGE_SOURCE_ASSETS;
const fs::path kFixtures = KAGE_FIXTURES;

constexpr double kStep = BaseTutorialScript::kStepSeconds;
// Half a frame: "at 2 seconds" is the first frame whose game time reaches it.
constexpr double kHalfFrame = Time::kDefaultFrame / 2;
constexpr const char* kLessons = "Canvas/Lessons/";

class TutorialTest : public GameTest {
 protected:
  // Frames until `seconds` of game time have passed (whole frames).
  void runFor(double seconds) {
    const double end = rt_->time().now() + seconds - kHalfFrame;
    while (rt_->time().now() < end) rt_->frame();
  }
  // Frames until the game time reaches `at`.
  void runUntil(double at) {
    while (rt_->time().now() < at - kHalfFrame) rt_->frame();
  }
  OnScreenControl& control(const char* name) const {
    Object* o = rt_->findPath(std::string("Canvas/") + name);
    if (!o) o = rt_->find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->get<OnScreenControl>();
  }
  // A finger on the control for `frames` frames; returns the game time of the
  // frame it went down in.
  double tap(const char* name, int frames = 1) {
    control(name).press();
    rt_->frame();
    const double at = rt_->time().now();
    for (int i = 1; i < frames; ++i) rt_->frame();
    control(name).release();
    return at;
  }
  void key(Key k) {
    rt_->input().keyDown(k);
    rt_->frame();
    rt_->input().keyUp(k);
    rt_->frame();
  }
  Object& lessonPanel(const std::string& name) const { return *rt_->findPath(kLessons + name); }
  bool shown(const std::string& path) const { return rt_->findPath(path)->active(); }
  Player& player() const { return *rt_->find("Player")->get<Player>(); }
  std::string text(const std::string& path) const { return rt_->findPath(path)->get<Label>()->text(); }

  // Three accepted presses of a lesson's control, 2 seconds apart, and the
  // frame that shows the next panel.
  void passLesson(const char* controlName, int holdFrames = 1) {
    for (int i = 0; i < 3; ++i) {
      tap(controlName, holdFrames);
      runFor(kStep);
    }
    // The frame that shows the next panel, and the next lesson's first frame,
    // which names its controls.
    rt_->frame();
    rt_->frame();
  }
};

// ---- The step cycle ---------------------------------------------------------

// Three accepted presses with three lines: line 0, 1 and 2 in turn, each 2
// seconds after the press before it, with the done mark for those 2
// seconds; a press inside them counts for nothing; the counter reaches 3
// two seconds after the third press and line 2 stays.
TEST_F(TutorialTest, ThreeAcceptedPressesWalkThreeLinesTwoSecondsEach) {
  start(kAssets, kFixtures / "tutorial_steps.json");
  rt_->frame();
  auto& lesson = *rt_->findPath("Canvas/Lesson")->get<TutorialPulo>();
  EXPECT_EQ(lesson.stringAtual, 0);
  EXPECT_EQ(text("Canvas/Lesson/Text"), "Line 0");
  EXPECT_FALSE(shown("Canvas/Lesson/Done"));
  EXPECT_TRUE(shown("Canvas/Lesson/ToDo"));

  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("press " + std::to_string(step + 1));
    const double pressed = tap("Jump");
    EXPECT_TRUE(lesson.cantPressAgain);
    EXPECT_TRUE(shown("Canvas/Lesson/Done"));
    EXPECT_FALSE(shown("Canvas/Lesson/ToDo"));

    // A second press a second later is not counted.
    runFor(1);
    tap("Jump");
    runUntil(pressed + kStep - Time::kDefaultFrame);
    EXPECT_EQ(lesson.stringAtual, step) << "just before the 2 seconds are up";
    EXPECT_EQ(text("Canvas/Lesson/Text"), "Line " + std::to_string(step));

    rt_->frame();
    EXPECT_EQ(lesson.stringAtual, step + 1);
    EXPECT_FALSE(lesson.cantPressAgain);
    EXPECT_FALSE(shown("Canvas/Lesson/Done"));
    EXPECT_TRUE(shown("Canvas/Lesson/ToDo"));
    EXPECT_EQ(text("Canvas/Lesson/Text"), "Line " + std::to_string(step < 2 ? step + 1 : 2));
    runFor(0.5);
  }
  // Past the end the jump lesson hands over, and stays over.
  EXPECT_FALSE(rt_->findPath("Canvas/Lesson")->active());
  EXPECT_TRUE(shown("Canvas/Next"));
}

// The control's name of the moment is what a press drives: a control
// renamed "" drives nothing even while held, and given a name back it drives
// that button from the next frame.
TEST_F(TutorialTest, ARenamedControlDrivesTheButtonOfItsNewName) {
  start(kAssets, kFixtures / "tutorial_steps.json");
  rt_->frame();  // the jump lesson makes Crouch and Shuriken dead
  OnScreenControl& crouch = control("Crouch");
  EXPECT_EQ(crouch.button, "");
  crouch.press();
  rt_->frame();
  EXPECT_FALSE(rt_->input().buttonPressed("Crouch"));
  EXPECT_FALSE(rt_->input().buttonHeld("Crouch"));
  EXPECT_FALSE(rt_->input().buttonHeld(""));

  crouch.button = "Crouch";
  rt_->frame();
  EXPECT_TRUE(rt_->input().buttonHeld("Crouch"));
  EXPECT_FALSE(rt_->input().buttonPressed("Crouch")) << "it went down while it drove nothing";

  crouch.button = "Dash";
  rt_->frame();
  EXPECT_FALSE(rt_->input().buttonHeld("Crouch"));
  EXPECT_TRUE(rt_->input().buttonHeld("Dash"));
}

// ---- The panel switcher -----------------------------------------------------

// By the counter of the lesson beside it: 3 to 5 hide panel 0 and show 1,
// 6 to 8 hide 1 and show 2, 9 and up hide 2, below 3 nothing; whatever
// it does not name stays as it was. One debug line per frame holds the
// counter.
TEST_F(TutorialTest, TheManagerSwitchesPanelsByTheCounterAndLogsItEveryFrame) {
  enum Want { Keep, Show, Hide };
  struct Case {
    int counter;
    Want panel[3];
  };
  const Case cases[] = {
      {0, {Keep, Keep, Keep}}, {2, {Keep, Keep, Keep}}, {3, {Hide, Show, Keep}}, {4, {Hide, Show, Keep}},
      {5, {Hide, Show, Keep}}, {6, {Keep, Hide, Show}}, {8, {Keep, Hide, Show}}, {9, {Keep, Keep, Hide}},
      {40, {Keep, Keep, Hide}},
  };
  start(kAssets, kFixtures / "tutorial_manager.json");
  rt_->frame();
  auto& lesson = *rt_->find("Lesson")->get<TutorialPulo>();
  Object* panels[3] = {rt_->findPath("Panel 0"), rt_->findPath("Panel 1"), rt_->findPath("Panel 2")};

  for (const Case& c : cases)
    for (bool before : {true, false}) {
      SCOPED_TRACE("counter " + std::to_string(c.counter) + (before ? ", panels shown" : ", panels hidden"));
      for (Object* p : panels) p->setActive(before);
      lesson.stringAtual = c.counter;
      const std::size_t lines = Log::lines().size();
      rt_->frame();
      for (int i = 0; i < 3; ++i) {
        const bool want = c.panel[i] == Keep ? before : c.panel[i] == Show;
        EXPECT_EQ(panels[i]->activeSelf(), want) << "panel " << i;
      }
      ASSERT_EQ(Log::lines().size(), lines + 1);
      EXPECT_EQ(Log::lines().back().level, LogLevel::Debug);
      EXPECT_EQ(Log::lines().back().text, std::to_string(c.counter));
    }
}

// Debug lines are kept for dumps and tests but stay off stderr unless the
// echo level asks for them (kage --verbose); info and up always go there.
TEST_F(TutorialTest, DebugLinesStayOffTheTerminalUnlessAskedFor) {
  Log::setEcho(true);
  ::testing::internal::CaptureStderr();
  Log::debug("7");
  Log::info("shown");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[info] shown\n");

  Log::setEchoLevel(LogLevel::Debug);
  ::testing::internal::CaptureStderr();
  Log::debug("8");
  err = ::testing::internal::GetCapturedStderr();
  Log::setEchoLevel(LogLevel::Info);
  Log::setEcho(false);
  EXPECT_EQ(err, "[debug] 8\n");
  ASSERT_EQ(Log::lines().size(), 3u);
  EXPECT_EQ(Log::lines()[0].level, LogLevel::Debug);
  EXPECT_STREQ(toString(LogLevel::Debug), "debug");

  EXPECT_TRUE(parseCommandLine({"--verbose"}).verbose);
  EXPECT_FALSE(parseCommandLine({}).verbose);
}

// ---- The lessons on the tutorial scene --------------------------------------

// The jump lesson: the crouch and shuriken controls drive nothing (the ninja
// does not crouch, nothing is thrown); the keys act on the ninja but pass no
// step; the lesson ends 2 seconds after the third accepted jump press, and
// the crouch lesson starts with only "Crouch" live.
TEST_F(TutorialTest, TheJumpLessonListensToJumpAloneAndEndsTwoSecondsAfterTheThirdJump) {
  startNamed(kAssets, "tutorial");
  runFor(0.5);
  auto& lesson = *lessonPanel("Lesson Jump").get<TutorialPulo>();
  EXPECT_EQ(control("Jump").button, "Jump");
  EXPECT_EQ(control("Crouch").button, "");
  EXPECT_EQ(control("Shuriken").button, "");

  control("Crouch").press();
  control("Shuriken").press();
  for (int i = 0; i < 40; ++i) {
    rt_->frame();
    ASSERT_FALSE(player().isCrunched) << "frame " << i;
    ASSERT_FALSE(rt_->input().buttonHeld("Crouch"));
  }
  control("Crouch").release();
  control("Shuriken").release();
  EXPECT_EQ(player().quantidadeShuriken, Player::kStartingShurikens);
  EXPECT_EQ(lesson.stringAtual, 0);
  EXPECT_FALSE(lesson.cantPressAgain);

  // The keys: Down crouches, X throws, Z jumps; none of them is a step.
  rt_->input().keyDown(Key::Down);
  rt_->frame();
  EXPECT_TRUE(player().isCrunched);
  rt_->input().keyUp(Key::Down);
  runFor(0.3);
  key(Key::X);
  EXPECT_EQ(player().quantidadeShuriken, Player::kStartingShurikens - 1);
  runFor(1);
  key(Key::Z);
  EXPECT_FALSE(player().IsGrounded);
  runFor(kStep + 0.5);
  EXPECT_EQ(lesson.stringAtual, 0);
  EXPECT_FALSE(lesson.cantPressAgain);

  for (int i = 0; i < 3; ++i) {
    tap("Jump");
    runFor(kStep + 0.1);
  }
  EXPECT_FALSE(lessonPanel("Lesson Jump").activeSelf());
  EXPECT_TRUE(lessonPanel("Lesson Crouch").activeSelf());
  EXPECT_EQ(lesson.stringAtual, 3);

  rt_->frame();  // the crouch lesson's first frame has come
  EXPECT_EQ(control("Jump").button, "");
  EXPECT_EQ(control("Crouch").button, "Crouch");
  EXPECT_EQ(control("Shuriken").button, "");
}

// A player who takes his time: five minutes with no input at the first
// lesson, the ninja ever faster, and the ground still under him, nothing on
// it to kill him, the blocks behind cleared away, and the lesson still
// waiting for its first jump.
TEST_F(TutorialTest, TheGroundLastsAsLongAsThePlayerTakes) {
  startNamed(kAssets, "tutorial");
  const std::size_t objectsAtStart = rt_->objects().size();
  runFor(300);
  ASSERT_NE(rt_->find("Player"), nullptr);
  EXPECT_FALSE(player().dead());
  EXPECT_TRUE(player().IsGrounded);
  EXPECT_GT(player().object().position().x, 2000);
  EXPECT_LT(rt_->objects().size(), objectsAtStart + 40);
  auto& lesson = *lessonPanel("Lesson Jump").get<TutorialPulo>();
  EXPECT_EQ(lesson.stringAtual, 0);
  tap("Jump");
  runFor(kStep);
  EXPECT_EQ(lesson.stringAtual, 1);
}

// The lesson ends exactly 2 seconds after the third accepted press: the
// counter turns at that frame and the panel gives way in the next.
TEST_F(TutorialTest, TheEndComesTwoSecondsAfterTheThirdAcceptedPress) {
  startNamed(kAssets, "tutorial");
  runFor(0.2);
  auto& lesson = *lessonPanel("Lesson Jump").get<TutorialPulo>();
  for (int i = 0; i < 2; ++i) {
    tap("Jump");
    runFor(kStep + 0.2);
  }
  const double third = tap("Jump");
  runUntil(third + kStep - Time::kDefaultFrame);
  EXPECT_EQ(lesson.stringAtual, 2);
  EXPECT_TRUE(lessonPanel("Lesson Jump").activeSelf());
  rt_->frame();
  EXPECT_EQ(lesson.stringAtual, 3);
  rt_->frame();
  EXPECT_FALSE(lessonPanel("Lesson Jump").activeSelf());
  EXPECT_TRUE(lessonPanel("Lesson Crouch").activeSelf());
}

// The shuriken lesson: the trap comes from 15 units ahead; "Jump" is dead,
// "Crouch" and "Shuriken" live and the crouch blocker shown; a throw kills
// the trap, and the kill reaches the saved total. After the third press the
// blocker goes and "Jump" is live again for the power-up lesson.
TEST_F(TutorialTest, TheShurikenLessonSendsTheTrapAndCountsItsKill) {
  startNamed(kAssets, "tutorial");
  runFor(0.2);
  passLesson("Jump");
  passLesson("Crouch");
  ASSERT_TRUE(lessonPanel("Lesson Shuriken").activeSelf());

  auto* trap = rt_->findComponent<TrapEnemyTutorial>();
  ASSERT_NE(trap, nullptr);
  const Vec3 at = trap->object().position();
  EXPECT_NEAR(at.x - player().object().position().x, 15, 0.5);
  EXPECT_GT(at.y, player().object().position().y) << "dropped from half a unit above the ninja";
  EXPECT_EQ(control("Jump").button, "");
  EXPECT_EQ(control("Crouch").button, "Crouch");
  EXPECT_EQ(control("Shuriken").button, "Shuriken");
  EXPECT_TRUE(shown("Canvas/BlockCrouch"));

  tap("Shuriken");
  runFor(1.5);
  EXPECT_EQ(rt_->findComponent<TrapEnemyTutorial>(), nullptr) << "the first throw kills the trap";
  EXPECT_EQ(SaveStore::loadInt("totalInimigosMortos", -1), 1);
  EXPECT_FLOAT_EQ(rt_->time().scale(), 1);

  runFor(1);
  tap("Shuriken");
  runFor(kStep + 0.1);
  tap("Shuriken");
  runFor(kStep + 0.1);
  EXPECT_FALSE(lessonPanel("Lesson Shuriken").activeSelf());
  EXPECT_TRUE(lessonPanel("Lesson Powerup").activeSelf());
  EXPECT_FALSE(shown("Canvas/BlockCrouch"));
  EXPECT_EQ(control("Jump").button, "Jump");
  EXPECT_EQ(control("Shuriken").button, "Shuriken");
}

// A new player who threw every shuriken with X before the trap came: as the
// trap closes in the game runs at 0.4 and then stops, with nothing to throw.
// The trap's refill puts one shuriken back in his hand, the throw starts the
// game again, kills the trap, and the tutorial goes on to the game.
TEST_F(TutorialTest, AnEmptyHandCanStillFinishTheShurikenLesson) {
  startNamed(kAssets, "tutorial");
  runFor(0.2);
  for (int i = 0; i < Player::kStartingShurikens + 2; ++i) {
    key(Key::X);
    runFor(0.6);
  }
  ASSERT_EQ(player().quantidadeShuriken, 0);
  passLesson("Jump");
  passLesson("Crouch", 20);
  ASSERT_TRUE(lessonPanel("Lesson Shuriken").activeSelf());
  ASSERT_NE(rt_->findComponent<TrapEnemyTutorial>(), nullptr);

  // Wait, as a puzzled player would: full speed, then 0.4, then a stop.
  std::vector<float> scales;
  for (int i = 0; i < 600 && rt_->time().scale() > 0; ++i) {
    rt_->frame();
    if (scales.empty() || scales.back() != rt_->time().scale()) scales.push_back(rt_->time().scale());
  }
  EXPECT_EQ(scales, (std::vector<float>{1, 0.4f, 0}));
  const double stoppedAt = rt_->time().now();
  for (int i = 0; i < 120; ++i) rt_->frame();
  EXPECT_DOUBLE_EQ(rt_->time().now(), stoppedAt) << "the game stands still";
  EXPECT_EQ(player().quantidadeShuriken, 1) << "one shuriken to answer the trap";

  tap("Shuriken");
  EXPECT_FLOAT_EQ(rt_->time().scale(), 1);
  runFor(kStep + 0.1);
  EXPECT_EQ(rt_->findComponent<TrapEnemyTutorial>(), nullptr);
  EXPECT_FALSE(player().dead());

  for (int i = 0; i < 2; ++i) {
    tap("Shuriken");
    runFor(kStep + 0.1);
  }
  ASSERT_TRUE(lessonPanel("Lesson Powerup").activeSelf());
  runFor(3 * TutorialPowerup::kLineSeconds + TutorialFinal::kSecondsToGame + 0.5);
  EXPECT_EQ(rt_->sceneName(), "game");
  EXPECT_TRUE(SaveStore::loadBool("TutorialFinished", false));
}

// ---- The trap ---------------------------------------------------------------

// The time scale by the ninja's distance, with and without a shuriken in the
// air, in the order the trap reads it; the trap also crawls left at 0.4.
TEST_F(TutorialTest, TheTrapSlowsAndStopsTheGameUntilAShurikenFlies) {
  struct Case {
    const char* name;
    float distance;
    bool shuriken;
    float before;  // the scale the frame starts with
    float after;
  };
  const Case cases[] = {
      {"far: left as it was", 12, false, 1, 1},
      {"far: left as it was, slow", 12, false, 0.4f, 0.4f},
      {"under 10", 9.5f, false, 1, 0.4f},
      {"under 10 with a shuriken", 9.5f, true, 1, 1},
      {"under 5", 4.5f, false, 1, 0},
      {"under 5 with a shuriken", 4.5f, true, 0, 1},
      {"touching distance", 2, false, 0.4f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(kAssets, kFixtures / "tutorial_trap.json");
    for (int i = 0; i < 10; ++i) rt_->frame();
    const Vec3 p = player().object().position();
    Object* trap = rt_->instantiate(rt_->templateNamed("TutorialTrap"), {p.x + c.distance, p.y, 0});
    ASSERT_NE(trap, nullptr);
    if (c.shuriken) rt_->createObject("Thrown").setTag("Shuriken");
    rt_->time().setScale(c.before);
    rt_->frame();  // the trap's first frame and its first rule
    EXPECT_FLOAT_EQ(rt_->time().scale(), c.after);
    EXPECT_FLOAT_EQ(trap->get<Body>()->velocity().x, TrapEnemyTutorial::kCrawlSpeed);
  }
}

// The last value the trap set stays once the trap is gone, and once the ninja
// is gone the trap sets nothing.
TEST_F(TutorialTest, TheTrapsLastTimeScaleOutlivesIt) {
  start(kAssets, kFixtures / "tutorial_trap.json");
  rt_->frame();
  const Vec3 p = player().object().position();
  Object* trap = rt_->instantiate(rt_->templateNamed("TutorialTrap"), {p.x + 8, p.y, 0});
  rt_->frame();
  ASSERT_FLOAT_EQ(rt_->time().scale(), 0.4f);
  rt_->remove(*trap);
  for (int i = 0; i < 30; ++i) rt_->frame();
  EXPECT_FLOAT_EQ(rt_->time().scale(), 0.4f);

  rt_->time().setScale(1);
  rt_->remove(*rt_->find("Player"));
  rt_->frame();
  ASSERT_EQ(rt_->find("Player"), nullptr);
  Object* second = rt_->instantiate(rt_->templateNamed("TutorialTrap"), {p.x + 3, p.y, 0});
  for (int i = 0; i < 5; ++i) rt_->frame();
  EXPECT_NE(second->get<TrapEnemyTutorial>(), nullptr);
  EXPECT_FLOAT_EQ(rt_->time().scale(), 1) << "no ninja, no rule";
}

// ---- The power-up and final lessons -----------------------------------------

// Three lines of 4 seconds: the pickup is put 15 units ahead and half a unit
// above the ninja, the lines turn at 4 and 8 seconds, and the lesson hands
// over at 12, though the pickup was never taken.
TEST_F(TutorialTest, APowerupLessonOfThreeLinesLastsTwelveSeconds) {
  start(kAssets, kFixtures / "tutorial_powerup.json");
  const Vec3 ninja = rt_->find("Player")->position();
  rt_->frame();  // the lesson's first frame
  const double first = rt_->time().now();
  Object* pickup = rt_->findWithTag("Powerup");
  ASSERT_NE(pickup, nullptr);
  EXPECT_FLOAT_EQ(pickup->position().x, ninja.x + 15);
  EXPECT_FLOAT_EQ(pickup->position().y, ninja.y + 0.5f);
  EXPECT_EQ(text("Lesson/Text"), "Line 0");

  for (int line = 1; line <= 3; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    const double due = first + TutorialPowerup::kLineSeconds * line;
    runUntil(due - Time::kDefaultFrame);
    EXPECT_TRUE(shown("Lesson"));
    EXPECT_EQ(text("Lesson/Text"), "Line " + std::to_string(line - 1));
    rt_->frame();
    EXPECT_EQ(rt_->findPath("Lesson")->get<TutorialPowerup>()->stringAtual, line);
    if (line < 3) {
      EXPECT_EQ(text("Lesson/Text"), "Line " + std::to_string(line));
    }
  }
  EXPECT_FALSE(rt_->findPath("Lesson")->active());
  EXPECT_TRUE(shown("Next"));
  EXPECT_NE(rt_->findWithTag("Powerup"), nullptr) << "the pickup was never taken";
}

// 4 seconds after its first frame, whatever the player presses meanwhile,
// the final lesson saves "TutorialFinished" as true, fires the transition
// and the game scene follows, at full speed even if the trap left the game
// slowed.
TEST_F(TutorialTest, TheFinalLessonSavesTheFlagAndHandsOverToTheGame) {
  start(kAssets, kFixtures / "tutorial_final.json");
  std::string transition;
  rt_->onPhase(Runtime::Phase::Render, [&] {
    if (Object* o = rt_->find("Transition")) transition = o->get<Animator>()->stateName();
  });
  rt_->frame();
  const double first = rt_->time().now();
  rt_->time().setScale(TrapEnemyTutorial::kSlowScale);

  std::string sceneBefore, transitionBefore;
  for (int i = 0; i < 2000 && !SaveStore::exists("TutorialFinished"); ++i) {
    sceneBefore = rt_->sceneName();
    transitionBefore = transition;
    if (i % 10 == 0) control("Jump").press();
    if (i % 10 == 5) control("Jump").release();
    if (i % 7 == 0) rt_->input().keyDown(Key::Z);
    if (i % 7 == 3) rt_->input().keyUp(Key::Z);
    rt_->frame();
  }
  const double slowFrame = Time::kDefaultFrame * TrapEnemyTutorial::kSlowScale;
  EXPECT_NEAR(rt_->time().now() - first, TutorialFinal::kSecondsToGame, slowFrame + 1e-6);
  EXPECT_TRUE(SaveStore::loadBool("TutorialFinished", false));
  EXPECT_EQ(sceneBefore, "tutorial_final");
  EXPECT_EQ(transitionBefore, "open");
  EXPECT_EQ(transition, "close") << "the trigger \"end\" fired with the load";
  EXPECT_EQ(rt_->sceneName(), "game");
  EXPECT_FLOAT_EQ(rt_->time().scale(), 1);
}

// ---- Whole runs through the kage binary ------------------------------------

struct Ran {
  int code = -1;
  std::string err;
};

std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

Ran runKage(const std::vector<std::string>& args, const fs::path& dir) {
  std::string command = quoted(KAGE_BINARY);
  for (auto& a : args) command += " " + quoted(a);
  const fs::path err = dir / "stderr.txt";
  command += " >/dev/null 2>" + quoted(err.string()) + " </dev/null";
  const int status = std::system(command.c_str());
  Ran r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

bool shownIn(const Json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o["shown"].get<bool>();
  return false;
}

// From the main menu's first play, the whole tutorial by its on-screen
// controls alone, as scripted in tests/fixtures/tutorial_from_menu.json:
// each lesson in turn, the trap's kill saved, "TutorialFinished" saved and
// the game scene at the end; then the next play from the menu goes straight
// to the game. The manager's counter is in the dump's log as debug lines,
// and not on stderr.
TEST_F(TutorialTest, FromTheMenusFirstPlayThroughTheTutorialToTheGame) {
  fs::create_directories(dir_);
  const fs::path dump = dir_ / "run.json";
  Ran r = runKage({"--headless", "--scene", "menu", "--seconds", "50", "--seed", "5", "--data-dir",
                   dataDir().string(), "--script", (kFixtures / "tutorial_from_menu.json").string(), "--dump",
                   dump.string()},
                  dir_);
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(dump);
  const Json dumps = Json::parse(in)["dumps"];

  const char* lessons[] = {"jump", "crouch", "shuriken", "powerup", "final"};
  const char* panels[] = {"Lesson Jump", "Lesson Crouch", "Lesson Shuriken", "Lesson Powerup", "Lesson Final"};
  ASSERT_EQ(dumps.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(lessons[i]);
    const Json& d = dumps[i];
    ASSERT_EQ(d["label"], lessons[i]);
    EXPECT_EQ(d["scene"], "tutorial");
    for (std::size_t j = 0; j < 5; ++j) EXPECT_EQ(shownIn(d, std::string(kLessons) + panels[j]), i == j) << panels[j];
  }
  const Json& end = dumps[5];
  EXPECT_EQ(end["scene"], "game");
  EXPECT_EQ(end["files"]["TutorialFinished"], "\xEF\xBB\xBFtrue");
  EXPECT_EQ(end["files"]["totalInimigosMortos"], "\xEF\xBB\xBF" "1");

  int counterLines = 0;
  for (auto& l : end["log"]) counterLines += l["level"] == "debug";
  EXPECT_GT(counterLines, 400) << "one line a frame through the jump lesson";
  EXPECT_EQ(r.err.find("[debug]"), std::string::npos);

  const fs::path again = dir_ / "again.json";
  Ran next = runKage({"--headless", "--scene", "menu", "--seconds", "3", "--data-dir", dataDir().string(), "--script",
                      (kFixtures / "menu_play.json").string(), "--dump", again.string()},
                     dir_);
  ASSERT_EQ(next.code, 0) << next.err;
  std::ifstream againIn(again);
  EXPECT_EQ(Json::parse(againIn)["dumps"].back()["scene"], "game");

  Ran verbose = runKage({"--headless", "--scene", "tutorial", "--frames", "3", "--verbose", "--data-dir",
                         dataDir().string()},
                        dir_);
  ASSERT_EQ(verbose.code, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("[debug] 0\n"), std::string::npos) << verbose.err;
}

}  // namespace
}  // namespace kage
