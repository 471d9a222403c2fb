// The widget toolkit on small fixture scenes: anchored layout, what a finger
// lands on (also through a letterboxed window), clicks and their bindings,
// on-screen controls held by several fingers, the gamepad, fill amounts and
// labels drawn with the software renderer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "ui/Button.h"
#include "core/Fields.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "core/Log.h"
#include "ui/Panel.h"
#include "ui/Pointer.h"
#include "render/Render.h"
#include "core/Runtime.h"
#include "render/Text.h"
#include "ui/Widget.h"

namespace kage {

// What the fixture buttons are bound to.
class WidgetsTestTarget : public Component {
  KAGE_COMPONENT(WidgetsTestTarget)
 public:
  // The scene files name these operations in their "onClick" lists. Hit and Fail take no argument,
  // Add takes an int and Name a string, so the binding tests can try both missing and surplus
  // arguments.
  static void describe(Fields<WidgetsTestTarget>& f) {
    f.operation("Hit", &WidgetsTestTarget::Hit)
        .operation("Add", &WidgetsTestTarget::Add)
        .operation("Name", &WidgetsTestTarget::Name)
        .operation("Fail", &WidgetsTestTarget::Fail);
  }
  // The three records tell the fixture buttons apart: a click on Play shows up in hits, one on
  // Under or Over in total, one on Pause or Continue in names.
  int hits = 0;
  int total = 0;
  std::vector<std::string> names;

  void Hit() { ++hits; }
  void Add(int n) { total += n; }
  void Name(const std::string& n) { names.push_back(n); }
  // Throws so that a test can see whether the operations bound after it still run and whether the
  // message reaches the log.
  void Fail() { throw std::runtime_error("out of order"); }
};
KAGE_REGISTER(WidgetsTestTarget)

static void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

namespace {

// Serves both as the folder scenes are loaded from and as the folder given to the Renderer and the
// Runtime.
const std::filesystem::path kFixtures = KAGE_FIXTURES;

// A software renderer drawing into a surface that the test reads back.
class SoftwareTarget {
 public:
  // Each step needs the one before it. If SDL fails at either, the later members stay null and
  // ok() returns false, so tests assert ok() before drawing.
  SoftwareTarget(int w, int h) {
    // 32 bits per pixel is what lets pixel() read a whole pixel as one Uint32.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (sdl_) renderer_ = std::make_unique<Renderer>(sdl_, kFixtures);
  }
  // Teardown runs from user to used: the Renderer that draws through sdl_, then the text textures
  // made for it, then the SDL renderer, and last the surface it draws into. The reset is explicit
  // because members are otherwise destroyed after this body, when sdl_ would already be gone.
  ~SoftwareTarget() {
    renderer_.reset();
    releaseTextTextures(sdl_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return renderer_ != nullptr; }
  // Dereferences without a check, so it needs ok() to be true.
  Renderer& renderer() { return *renderer_; }

  void render(Runtime& rt) {
    renderFrame(rt, *renderer_);
    // SDL may queue draw commands. Without the flush, pixel() could read the surface before they
    // have been carried out.
    SDL_RenderFlush(sdl_);
  }
  // Reads straight from the surface memory with no bounds check, so x and y must lie inside the
  // size given to the constructor.
  SDL_Color pixel(int x, int y) const {
    // The pitch is the length of a row in bytes and may include padding, so the row is found with
    // byte arithmetic before the cast to whole pixels.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    SDL_Color c;
    SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

// A threshold rather than exactly 255 leaves room for rounding in scaling and blending. Alpha is
// not looked at.
bool white(SDL_Color c) { return c.r > 250 && c.g > 250 && c.b > 250; }

class WidgetsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with its own Runtime. The
  // log is shared by the process and has to be cleared here, or Log::contains could find a message
  // from an earlier test.
  WidgetsTest() : rt({kFixtures, std::filesystem::temp_directory_path()}) {
    Log::clear();
    Log::setEcho(false);
  }
  // The echo setting outlives the fixture, so it is switched back on for whatever runs next.
  ~WidgetsTest() override { Log::setEcho(true); }

  bool load(const char* file) { return rt.loadSceneFileNow(kFixtures / file); }
  // Throws on a wrong path, which GoogleTest reports as a failure with the path in it, instead of
  // letting the test go on with a null object.
  Object& at(const std::string& path) {
    Object* o = rt.findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // Looks the component up anew at every call, so it stays correct after a scene is loaded again.
  // The scene must have a root object named GameManager.
  WidgetsTestTarget& target() { return *at("GameManager").get<WidgetsTestTarget>(); }
  // Down and up come with no frame between them. Button clicks take effect during these calls,
  // while on-screen controls show their result at the next rt.frame(). The point is in canvas
  // coordinates, not window pixels.
  void tap(Vec2 p, long finger = kMouseFinger) {
    pointerDown(rt, finger, p);
    pointerUp(rt, finger, p);
  }
  // Turns "nothing there" into an empty string, so that hits and misses can stand in the same
  // table.
  std::string targetAt(Vec2 p) {
    Object* o = pointerTarget(rt, p);
    return o ? o->path() : "";
  }

  Runtime rt;
};

// ---- Layout -------------------------------------------------------------------

TEST_F(WidgetsTest, AnchorsPlaceWidgetsOnTheCanvasAndInsideTheirParent) {
  ASSERT_TRUE(load("widgets_layout.json")) << rt.lastError();
  struct Case {
    const char* path;
    Rect expected;
  };
  // The canvas is 1280 x 720. A widget 100 wide sits centred at (1280 - 100) / 2 = 590 and, 10 in
  // from the right, at 1280 - 100 - 10 = 1170. One 50 high sits centred at (720 - 50) / 2 = 335
  // and, 20 up from the bottom, at 720 - 50 - 20 = 650.
  const Case cases[] = {
      {"TopLeft", {10, 20, 100, 50}},
      {"Top", {590, 20, 100, 50}},
      {"TopRight", {1170, 20, 100, 50}},
      {"Left", {10, 335, 100, 50}},
      {"Center", {590, 335, 100, 50}},
      {"Right", {1170, 335, 100, 50}},
      {"BottomLeft", {10, 650, 100, 50}},
      {"Bottom", {590, 650, 100, 50}},
      {"BottomRight", {1170, 650, 100, 50}},
      {"Margin", {20, 20, 1240, 680}},            // stretched, 20 pixels in all round
      {"Pivoted", {50, 75, 100, 50}},             // hung by its centre
      {"Dialog", {780, 420, 400, 200}},
      {"Dialog/Close", {1135, 425, 40, 40}},      // in the dialog's top right corner
      {"Dialog/Fill", {790, 420, 380, 100}},      // stretched from the dialog's top left
      {"Dialog/Caption", {780, 420, 400, 200}},   // no Widget: its parent's rect
      {"Dialog/Caption/Line", {880, 590, 200, 30}},  // anchors in the dialog, through a Widget-less parent
  };
  for (const Case& c : cases) EXPECT_EQ(widgetRect(at(c.path)), c.expected) << c.path;

  // A parent that moves takes its children along.
  at("Dialog").get<Widget>()->offset = {-200, -100};
  // The rect follows the new offset without a frame in between. The dialog goes 100 to the left,
  // so its close button goes from 1135 to 1035, and y stays at 425 because the vertical offset
  // comes to the same place as before.
  EXPECT_EQ(widgetRect(at("Dialog/Close")), (Rect{1035, 425, 40, 40}));
}

TEST_F(WidgetsTest, BadLayoutDataIsRejectedNamingTheField) {
  // The process id keeps test processes that run side by side from writing to the same file.
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("widgets_bad_layout_" + std::to_string(getpid()) + ".json"))
                               .string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded below.
  std::ofstream(file) << R"({ "objects": [ { "name": "A", "components": [
      { "type": "Widget", "anchor": "middle" } ] } ] })";
  EXPECT_FALSE(rt.loadSceneFileNow(file));
  EXPECT_NE(rt.lastError().find("\"anchor\""), std::string::npos) << rt.lastError();
  // The message must also offer a value that would have been accepted, not just name the field.
  EXPECT_NE(rt.lastError().find("\"topLeft\""), std::string::npos) << rt.lastError();
  std::filesystem::remove(file);
}

// ---- What a finger lands on ----------------------------------------------------------

TEST_F(WidgetsTest, PressesInALetterboxedWindowLandOnTheWidgetUnderThem) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  // A square window: the canvas shows at 0.78125 window pixels per canvas
  // pixel, with bars of 218.75 pixels above and below.
  Canvas canvas(1000, 1000);
  struct Case {
    Vec2 window;
    const char* expected;  // "" when nothing takes it
  };
  // A window point maps to the canvas as x / 0.78125 and (y - 218.75) / 0.78125. So (150, 330)
  // becomes about (192, 142), on the play button, while (150, 100) gives a y of about -152, above
  // the canvas. (100, 980) gives about 974, past the canvas height of 720.
  const Case cases[] = {
      {{100, 300}, "Canvas/Play"},
      {{150, 330}, "Canvas/Play"},      // on the play button's icon, which takes no presses
      {{400, 330}, "Canvas/Locked"},    // taken, though it will do nothing
      {{100, 500}, "Canvas/Under"},
      {{250, 500}, "Canvas/Over"},      // where the two overlap: the one drawn on top
      {{50, 700}, "Canvas/Jump"},
      {{937, 258}, "Canvas/Pause"},
      {{500, 500}, ""},                 // the canvas itself takes nothing
      {{150, 100}, ""},                 // the bar above the canvas
      {{100, 980}, ""},                 // the bar below it, under the jump control's column
  };
  for (const Case& c : cases)
    EXPECT_EQ(targetAt(canvas.toCanvas(c.window)), c.expected) << c.window.x << ", " << c.window.y;

  // And a tap there clicks: the play button, not the locked one beside it.
  tap(canvas.toCanvas({150, 330}));
  // This lands at about (512, 142) on the locked button, which takes the press but must not add a
  // second hit.
  tap(canvas.toCanvas({400, 330}));
  EXPECT_EQ(target().hits, 1);
}

TEST_F(WidgetsTest, AClickIsAPressAndAReleaseInsideAnInteractableButton) {
  struct Case {
    const char* name;
    bool menuShown;
    bool menuBlocks;
    Vec2 down;
    std::vector<Vec2> moves;
    Vec2 up;
    int hits, total;
    std::vector<std::string> names;
  };
  // These points are canvas coordinates. Over and Under both cover the overlap point, and Under
  // alone takes a press at the under point.
  const Vec2 play{150, 150}, outside{700, 600}, locked{500, 150}, overlap{300, 350}, under{150, 350},
      menuCentre{640, 360};
  // The total shows which button ran: Under adds 1 and Over adds 10, so 10 means that the upper
  // button clicked and the lower one did not, where both would give 11.
  const Case cases[] = {
      {"press and release inside", false, true, play, {}, play, 1, 0, {}},
      {"released outside", false, true, play, {}, outside, 0, 0, {}},
      {"pressed outside, released inside", false, true, outside, {}, play, 0, 0, {}},
      {"wanders out and back in", false, true, play, {outside, play}, play, 1, 0, {}},
      {"not interactable", false, true, locked, {}, locked, 0, 0, {}},
      {"the top one of two", false, true, overlap, {}, overlap, 0, 10, {}},
      {"the lower one where it shows", false, true, under, {}, under, 0, 1, {}},
      {"pressed on one, released on another", false, true, under, {}, play, 0, 0, {}},
      {"the menu blocks what is under it", true, true, play, {}, play, 0, 0, {}},
      {"a menu that lets presses through", true, false, play, {}, play, 1, 0, {}},
      {"the menu's own button", true, true, menuCentre, {}, menuCentre, 0, 0, {"continue"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading again for every case sets the target's counters back to zero, so the expected
    // numbers do not build up from case to case.
    ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
    // Both menu settings are written in every case, so none depends on how the file leaves the
    // menu.
    at("Canvas/Menu").setActive(c.menuShown);
    at("Canvas/Menu").get<Panel>()->blocksPointer = c.menuBlocks;
    // The same finger id ties the press, the moves and the release together.
    pointerDown(rt, 3, c.down);
    for (Vec2 m : c.moves) pointerMove(rt, 3, m);
    pointerUp(rt, 3, c.up);
    EXPECT_EQ(target().hits, c.hits);
    EXPECT_EQ(target().total, c.total);
    EXPECT_EQ(target().names, c.names);
  }
}

TEST_F(WidgetsTest, AButtonLooksPressedOnlyWhileAFingerIsDownInsideIt) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  // These references hold as long as the scene is not loaded again, which this test does not do.
  Button& play = *at("Canvas/Play").get<Button>();
  Button& locked = *at("Canvas/Locked").get<Button>();
  EXPECT_EQ(play.stateColor(), play.normalColor);
  pointerDown(rt, 1, {150, 150});
  EXPECT_TRUE(play.pressed());
  EXPECT_EQ(play.stateColor(), play.pressedColor);
  // Sliding off changes the look but does not end the press: coming back shows the button as
  // pressed again, and the release then counts as a click.
  pointerMove(rt, 1, {700, 600});
  EXPECT_FALSE(play.pressed());
  EXPECT_EQ(play.stateColor(), play.normalColor);
  pointerMove(rt, 1, {160, 160});
  EXPECT_TRUE(play.pressed());
  pointerUp(rt, 1, {160, 160});
  EXPECT_FALSE(play.pressed());
  EXPECT_EQ(target().hits, 1);

  // A locked button takes no press and looks dimmed throughout.
  pointerDown(rt, 2, {500, 150});
  EXPECT_FALSE(locked.pressed());
  EXPECT_EQ(locked.stateColor(), locked.disabledColor);
  pointerUp(rt, 2, {500, 150});
  // Unlocked, it works.
  locked.setInteractable(true);
  tap({500, 150});
  // One hit from the play button and one from the unlocked button, which is bound to Hit as well.
  EXPECT_EQ(target().hits, 2);
}

TEST_F(WidgetsTest, ScriptedClicksAreRefusedByHiddenAndLockedButtons) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  struct Case {
    const char* path;
    bool accepted;
  };
  // Continue is refused because the menu above it is hidden when the scene loads, although the
  // path still finds the button. The click needs no finger, so hiding and locking have to be
  // checked in click() as well as in the pointer handling.
  const Case cases[] = {{"Canvas/Play", true}, {"Canvas/Locked", false}, {"Canvas/Menu/Continue", false}};
  for (const Case& c : cases) EXPECT_EQ(at(c.path).get<Button>()->click(), c.accepted) << c.path;
  EXPECT_EQ(target().hits, 1);
  EXPECT_TRUE(target().names.empty());
}

// ---- Bindings ----------------------------------------------------------------------

TEST_F(WidgetsTest, ClickBindingsCallTheirOperationsInOrderPastAFailingOne) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  // The bound component comes after the buttons in the file: bindings are
  // resolved once everything is built.
  tap({150, 350});  // Under: Add(1)
  EXPECT_EQ(target().total, 1);
  tap({1200, 50});  // Pause: Name("pause")
  EXPECT_EQ(target().names, std::vector<std::string>{"pause"});

  // Over runs Fail and then Add(10): the failure is logged and the click
  // goes on.
  EXPECT_TRUE(at("Canvas/Over").get<Button>()->click());
  // The 1 from the tap on Under plus the 10 from Over. Had the exception ended the list, the total
  // would still be 1.
  EXPECT_EQ(target().total, 11);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "Fail of WidgetsTestTarget"));
  EXPECT_TRUE(Log::contains(LogLevel::Error, "out of order"));

  // A target removed since the load is skipped with a warning.
  rt.remove(at("GameManager"));
  rt.frame();
  // The click is still accepted. From here on target() would throw, since GameManager is gone, so
  // the log is what gets checked.
  EXPECT_TRUE(at("Canvas/Play").get<Button>()->click());
  EXPECT_TRUE(Log::contains(LogLevel::Warning, "Hit of WidgetsTestTarget"));
}

TEST_F(WidgetsTest, BadBindingsAreRejectedWhenTheSceneLoads) {
  struct Case {
    const char* binding;
    const char* message;
  };
  // Each binding has a single mistake, next to a part of the message it must produce. Object paths
  // start at the root, which is why "Canvas/GameManager" is not found although GameManager exists
  // beside Canvas.
  const Case cases[] = {
      {R"({"object": "GameManager", "component": "WidgetsTestTarget", "operation": "PauseGam"})",
       "no operation \"PauseGam\" on WidgetsTestTarget"},
      {R"({"object": "GameManager", "component": "UIManager", "operation": "PauseGame"})",
       "has no component UIManager"},
      {R"({"object": "Canvas/GameManager", "component": "WidgetsTestTarget", "operation": "Hit"})",
       "no object \"Canvas/GameManager\""},
      {R"({"object": "GameManager", "component": "WidgetsTestTarget"})", "needs \"operation\""},
      {R"({"object": "GameManager", "component": "WidgetsTestTarget", "operation": "Add"})",
       "\"Add\" of WidgetsTestTarget takes an argument"},
      {R"({"object": "GameManager", "component": "WidgetsTestTarget", "operation": "Hit", "argument": 3})",
       "\"Hit\" of WidgetsTestTarget takes no argument"},
      {R"({"object": "GameManager", "component": "WidgetsTestTarget", "operation": "Hit", "sound": "x"})",
       "unknown key \"sound\""},
      {R"("Hit")", "expected a binding"},
  };
  const auto file = std::filesystem::temp_directory_path() / ("widgets_bad_binding_" + std::to_string(getpid()) + ".json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binding);
    // Opening the stream truncates the file, so each case replaces the scene of the one before.
    std::ofstream(file) << R"({ "objects": [
        { "name": "Canvas", "children": [
          { "name": "B", "components": [ { "type": "Widget" }, { "type": "Button", "onClick": [ )"
                        << c.binding << R"( ] } ] } ] },
        { "name": "GameManager", "components": [ { "type": "WidgetsTestTarget" } ] } ] })";
    EXPECT_FALSE(rt.loadSceneFileNow(file));
    const std::string& error = rt.lastError();
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Whatever the mistake, the error must also say which object and which field hold the binding,
    // or it would be hard to find in a large scene.
    EXPECT_NE(error.find("\"Canvas/B\""), std::string::npos) << error;
    EXPECT_NE(error.find("\"onClick\""), std::string::npos) << error;
  }
  // The checks in the loop are EXPECT, not ASSERT, so a failing case does not skip this cleanup.
  std::filesystem::remove(file);
}

TEST_F(WidgetsTest, AnArgumentOfTheWrongKindFailsAtTheClickAndIsLogged) {
  const auto file = std::filesystem::temp_directory_path() / ("widgets_bad_argument_" + std::to_string(getpid()) + ".json");
  std::ofstream(file) << R"({ "objects": [
      { "name": "B", "components": [ { "type": "Widget" }, { "type": "Button", "onClick": [
        { "object": "T", "component": "WidgetsTestTarget", "operation": "Add", "argument": "many" },
        { "object": "T", "component": "WidgetsTestTarget", "operation": "Hit" } ] } ] },
      { "name": "T", "components": [ { "type": "WidgetsTestTarget" } ] } ] })";
  // Loading succeeds: a missing argument is found at load time, but text given where Add wants a
  // number is not noticed until the operation is called.
  ASSERT_TRUE(rt.loadSceneFileNow(file)) << rt.lastError();
  EXPECT_TRUE(at("B").get<Button>()->click());
  auto& t = *at("T").get<WidgetsTestTarget>();
  // The failed Add leaves the total alone, and the Hit after it in the list still runs.
  EXPECT_EQ(t.total, 0);
  EXPECT_EQ(t.hits, 1);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "Add of WidgetsTestTarget"));
  std::filesystem::remove(file);
}

// ---- On-screen controls ------------------------------------------------------------

TEST_F(WidgetsTest, TwoFingersHoldTwoControlsAndEachLetsGoOnItsOwn) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  const Vec2 jump{95, 625}, shuriken{1185, 625};
  Input& input = rt.input();
  pointerDown(rt, 1, jump);
  pointerDown(rt, 2, shuriken);
  // Controls reach Input when a frame runs. buttonPressed is true in the one frame where the
  // button goes down, buttonHeld for as long as it stays down.
  rt.frame();
  EXPECT_TRUE(input.buttonPressed("Jump"));
  EXPECT_TRUE(input.buttonHeld("Jump"));
  EXPECT_TRUE(input.buttonPressed("Shuriken"));
  EXPECT_TRUE(input.buttonHeld("Shuriken"));
  EXPECT_FALSE(input.buttonHeld("Crouch"));

  // A finger that slides off its control still holds it until it lifts.
  pointerMove(rt, 1, {640, 100});
  pointerUp(rt, 2, {1185, 625});
  rt.frame();
  EXPECT_TRUE(input.buttonHeld("Jump"));
  EXPECT_FALSE(input.buttonPressed("Jump"));
  EXPECT_FALSE(input.buttonHeld("Shuriken"));

  pointerUp(rt, 1, {640, 100});
  rt.frame();
  EXPECT_FALSE(input.buttonHeld("Jump"));

  // A tap between two frames still counts for one frame.
  tap(jump, 4);
  rt.frame();
  EXPECT_TRUE(input.buttonPressed("Jump"));
  rt.frame();
  EXPECT_FALSE(input.buttonHeld("Jump"));
}

TEST_F(WidgetsTest, ARenamedControlDrivesOnlyItsNewName) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  auto& control = *at("Canvas/Jump").get<OnScreenControl>();
  Input& input = rt.input();
  // The control still takes the finger, but with an empty name it drives nothing, not even a
  // button called "".
  control.button = "";
  pointerDown(rt, 1, {95, 625});
  rt.frame();
  EXPECT_FALSE(input.buttonPressed("Jump"));
  EXPECT_FALSE(input.buttonHeld("Jump"));
  EXPECT_FALSE(input.buttonHeld(""));

  // Named again while the finger is still down, it holds "Jump" at once.
  control.button = "Jump";
  // No new pointerDown is needed, as the name in force at the frame decides which button the
  // finger holds.
  rt.frame();
  EXPECT_TRUE(input.buttonHeld("Jump"));
  pointerUp(rt, 1, {95, 625});
  rt.frame();
  EXPECT_FALSE(input.buttonHeld("Jump"));
}

TEST_F(WidgetsTest, FingersOutliveTheSceneTheyPressed) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  pointerDown(rt, 1, {95, 625});
  pointerDown(rt, 2, {150, 150});
  // Loading replaces the control and the button while both fingers are still down on the old ones.
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  pointerUp(rt, 1, {95, 625});
  // This lifts over the new play button, but the press belonged to the old one, so there must be
  // no click and no use of the destroyed widget.
  pointerUp(rt, 2, {150, 150});
  rt.frame();
  EXPECT_FALSE(rt.input().buttonHeld("Jump"));
  EXPECT_EQ(target().hits, 0);
  // And the pointer works on the new scene.
  tap({150, 150});
  EXPECT_EQ(target().hits, 1);
}

TEST_F(WidgetsTest, LostFocusLetsGoOfEverythingWithoutClicking) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  pointerDown(rt, 1, {95, 625});
  pointerDown(rt, 2, {150, 150});
  // Both fingers are let go before any frame has run, so the control behaves as it does for a
  // quick tap: pressed for one frame, then up.
  releaseAllPointers(rt);
  rt.frame();
  EXPECT_TRUE(rt.input().buttonPressed("Jump"));  // it did go down in this frame
  rt.frame();
  EXPECT_FALSE(rt.input().buttonHeld("Jump"));
  EXPECT_FALSE(at("Canvas/Play").get<Button>()->pressed());
  // The late lift of a finger that was already let go lands on the play button and must not
  // complete a click.
  pointerUp(rt, 2, {150, 150});
  EXPECT_EQ(target().hits, 0);
}

// ---- Gamepad ------------------------------------------------------------------------

TEST_F(WidgetsTest, GamepadButtonsDriveTheKeysAndStartClicksTheMarkedButton) {
  ASSERT_TRUE(load("widgets_buttons.json")) << rt.lastError();
  Input& input = rt.input();
  struct Case {
    int button;
    Key key;
  };
  // X and B are both mapped to Key::X, and the two take turns here, each released before the next
  // is pressed.
  const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, Key::Z},
                        {SDL_CONTROLLER_BUTTON_X, Key::X},
                        {SDL_CONTROLLER_BUTTON_B, Key::X},
                        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down}};
  for (const Case& c : cases) {
    SCOPED_TRACE(keyName(c.key));
    gamepadButton(rt, c.button, true);
    rt.frame();
    EXPECT_TRUE(input.keyPressed(c.key));
    EXPECT_TRUE(input.keyHeld(c.key));
    gamepadButton(rt, c.button, false);
    rt.frame();
    EXPECT_FALSE(input.keyHeld(c.key));
  }

  // X and B share the throw key: letting go of one keeps it down.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_X, true);
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_B, true);
  // B is still down, so the key must be held. A plain flag cleared by any release would fail here.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_X, false);
  rt.frame();
  EXPECT_TRUE(input.keyHeld(Key::X));
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_B, false);
  rt.frame();
  EXPECT_FALSE(input.keyHeld(Key::X));

  // A release lost while the window was away: the pad lets go with the
  // fingers, and the next press counts.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_A, true);
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_B, true);
  rt.frame();
  releaseAllPointers(rt);
  rt.frame();
  EXPECT_FALSE(input.keyHeld(Key::Z));
  EXPECT_FALSE(input.keyHeld(Key::X));
  // Had the earlier A still counted as down, this press would not be a new one and keyPressed
  // would be false.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_A, true);
  // X is pressed and released on its own. If B were still remembered as down, Key::X would stay
  // held after the release.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_X, true);
  rt.frame();
  EXPECT_TRUE(input.keyPressed(Key::Z));
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_A, false);
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_X, false);
  rt.frame();
  EXPECT_FALSE(input.keyHeld(Key::X));  // the B held before the focus went is forgotten

  // Start: the pause button; with the menu shown, its continue button on top.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_START, true);
  // Start clicks without a frame, so names can be checked straight after the calls.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_START, false);
  at("Canvas/Menu").setActive(true);
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_START, true);
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_START, false);
  EXPECT_EQ(target().names, (std::vector<std::string>{"pause", "continue"}));
  // Out-of-range buttons are ignored.
  gamepadButton(rt, -1, true);
  // SDL_CONTROLLER_BUTTON_MAX is one past the last real button and -1 lies before the first. There
  // is nothing to compare: the calls just have to return normally.
  gamepadButton(rt, SDL_CONTROLLER_BUTTON_MAX, true);
}

// ---- Images ------------------------------------------------------------------------

TEST_F(WidgetsTest, FillAmountIsKeptWithinZeroAndOne) {
  ASSERT_TRUE(load("widgets_draw.json")) << rt.lastError();
  EXPECT_EQ(at("Full").get<Image>()->fillAmount(), 1.0f);  // 1.5 in the data
  Image& bar = *at("Bar").get<Image>();
  struct Case {
    float set, read;
  };
  // Infinity clamps like any large number. NaN compares false with everything, so a plain min and
  // max can let it through, and it is pinned to 0 here. The other values are exact in binary, so
  // comparing for equality is fine.
  const Case cases[] = {{0.5f, 0.5f},
                        {1.5f, 1},
                        {-1, 0},
                        {0.25f, 0.25f},
                        {std::numeric_limits<float>::infinity(), 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    bar.setFillAmount(c.set);
    EXPECT_EQ(bar.fillAmount(), c.read) << c.set;
  }
}

TEST_F(WidgetsTest, FillAmountShowsThatPartOfTheImage) {
  ASSERT_TRUE(load("widgets_draw.json")) << rt.lastError();
  SoftwareTarget screen(1280, 720);
  ASSERT_TRUE(screen.ok()) << SDL_GetError();
  Image& bar = *at("Bar").get<Image>();  // 400 x 100 at (100, 100), white
  struct Case {
    float fill;
    FillOrigin origin;
    int firstWhite, whiteCount;  // along one row of the window
  };
  // Half of a bar 400 wide is 200 pixels. From the left they start at 100, from the right at 100 +
  // 400 - 200 = 300. An empty bar has no white pixel, so first keeps its -1.
  const Case cases[] = {
      {0.5f, FillOrigin::Left, 100, 200},
      {0.5f, FillOrigin::Right, 300, 200},
      {0.25f, FillOrigin::Left, 100, 100},
      {1, FillOrigin::Left, 100, 400},
      {0, FillOrigin::Left, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fill) + (c.origin == FillOrigin::Left ? " left" : " right"));
    bar.setFillAmount(c.fill);
    bar.fillOrigin = c.origin;
    // The same surface is used for every case, so the last one, with nothing filled, also shows
    // that the full bar before it has been painted over.
    screen.render(rt);
    int first = -1, count = 0;
    // Row 150 is halfway down the bar, and the scan takes in 50 pixels on either side of it, so
    // that a fill spilling over an end would be counted too. The window has the size of the
    // canvas, so one canvas unit is one pixel.
    for (int x = 50; x < 550; ++x)
      if (white(screen.pixel(x, 150))) {
        if (first < 0) first = x;
        ++count;
      }
    EXPECT_EQ(first, c.firstWhite);
    EXPECT_EQ(count, c.whiteCount);
  }
}

// ---- Labels -------------------------------------------------------------------------

TEST_F(WidgetsTest, ALabelMakesItsTextureAgainOnlyWhenItsTextOrLookChanges) {
  ASSERT_TRUE(load("widgets_draw.json")) << rt.lastError();
  SoftwareTarget screen(1280, 720);
  ASSERT_TRUE(screen.ok()) << SDL_GetError();
  Label& title = *at("Title").get<Label>();
  struct Step {
    const char* name;
    std::function<void(Label&)> change;
    int builds;
  };
  // The numbers are running totals, not builds per step. Colour costs no build, while text, size
  // and boldness cost one each. Alignment costs none here because a single line is the same
  // picture wherever it is placed.
  const Step steps[] = {
      {"first draw", [](Label&) {}, 1},
      {"drawn again", [](Label&) {}, 1},
      {"the same text", [](Label& l) { l.setText("1m"); }, 1},
      {"a colour", [](Label& l) { l.setColor({1, 0, 0, 1}); }, 1},
      {"another text", [](Label& l) { l.setText("12m"); }, 2},
      {"another size", [](Label& l) { l.size = 60; }, 3},
      {"bold", [](Label& l) { l.bold = true; }, 4},
      {"alignment, on one line", [](Label& l) { l.alignment = TextAlign::Right; }, 4},
  };
  for (const Step& s : steps) {
    s.change(title);
    screen.render(rt);
    EXPECT_EQ(title.textureBuilds(), s.builds) << s.name;
  }
  // A window of another scale needs the glyphs at another pixel size.
  {
    // Half the canvas size in each direction, so the glyphs are needed at half the pixel size. The
    // block ends the life of this renderer, and of the text textures made for it, before the first
    // screen draws again.
    SoftwareTarget small(640, 360);
    ASSERT_TRUE(small.ok()) << SDL_GetError();
    small.render(rt);
    EXPECT_EQ(title.textureBuilds(), 5);
  }
  // The texture built earlier for this scale is not reused, so going back costs one more build.
  // The draw after it costs none.
  screen.render(rt);
  EXPECT_EQ(title.textureBuilds(), 6);
  screen.render(rt);
  EXPECT_EQ(title.textureBuilds(), 6);
}

TEST_F(WidgetsTest, ALabelDrawsItsTextInItsColourWhereItsAlignmentPutsIt) {
  ASSERT_TRUE(load("widgets_draw.json")) << rt.lastError();
  SoftwareTarget screen(1280, 720);
  ASSERT_TRUE(screen.ok()) << SDL_GetError();
  Label& title = *at("Title").get<Label>();  // in (600, 100, 400, 100)
  // Taken once, because alignment and colour change where and how the text is drawn but not the
  // widget's rect.
  const Rect box = widgetRect(at("Title"));
  struct Case {
    TextAlign align;
    Color color;
  };
  const Case cases[] = {{TextAlign::Left, {1, 1, 1, 1}},
                        {TextAlign::Center, {1, 0, 0, 1}},
                        {TextAlign::Right, {0, 0, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    title.alignment = c.align;
    title.setColor(c.color);
    screen.render(rt);
    const Rect drawn = title.drawnRect();
    // An empty rect would make the position checks below meaningless, so the test stops here.
    ASSERT_GT(drawn.w, 0);
    EXPECT_LE(drawn.h, box.h);
    EXPECT_NEAR(drawn.y + drawn.h / 2, box.y + box.h / 2, 1);
    // The point of the text that the alignment pins to the same point of
    // the box: its left edge, its middle or its right edge.
    const float pin = c.align == TextAlign::Left ? 0 : c.align == TextAlign::Center ? 0.5f : 1;
    // For a box at 600 that is 400 wide, the pinned points are 600, 800 and 1000. Text 80 wide and
    // aligned right would therefore start at 920. One pixel of slack covers rounding.
    EXPECT_NEAR(drawn.x + pin * drawn.w, box.x + pin * box.w, 1);

    // Ink shows inside the drawn rect, in the label's colour, and nowhere
    // else in the label's box.
    int ink = 0, stray = 0, offColour = 0;
    for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
      for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x) {
        SDL_Color p = screen.pixel(x, y);
        // Skips the dark background and the faintest glyph edges. Pure red or blue adds up to 255
        // and still counts as ink.
        if (p.r + p.g + p.b < 200) continue;
        // Tests the centre of the pixel, so one that borders the drawn rect is judged by where
        // most of it lies.
        if (!drawn.contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f})) ++stray;
        ++ink;
        // Smoothed glyph edges blend with the background and have no clear colour, so only bright
        // pixels are compared with the label's colour.
        const bool strong = std::max({p.r, p.g, p.b}) > 200;
        if (strong && (std::abs(p.r / 255.0f - c.color.r) > 0.25f || std::abs(p.g / 255.0f - c.color.g) > 0.25f ||
                       std::abs(p.b / 255.0f - c.color.b) > 0.25f))
          ++offColour;
      }
    // Without this minimum, a label that drew nothing would pass both checks below.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(offColour, 0);
  }
  // Three alignments and three colours were drawn from a single texture.
  EXPECT_EQ(title.textureBuilds(), 1);
}

TEST_F(WidgetsTest, AnEmptyOrInvisibleLabelMakesNoTexture) {
  ASSERT_TRUE(load("widgets_draw.json")) << rt.lastError();
  SoftwareTarget screen(1280, 720);
  ASSERT_TRUE(screen.ok()) << SDL_GetError();
  Label& title = *at("Title").get<Label>();
  title.setText("");
  screen.render(rt);
  title.setText("1m");
  title.setColor({1, 1, 1, 0});
  screen.render(rt);
  // Two draws and no build: the first had no text, the second had text but an alpha of 0. The
  // texture is made at the first draw where there is something to see.
  EXPECT_EQ(title.textureBuilds(), 0);
  title.setColor({1, 1, 1, 1});
  screen.render(rt);
  EXPECT_EQ(title.textureBuilds(), 1);
}

}  // namespace
}  // namespace kage
