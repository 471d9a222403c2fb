// Keyboard and gamepad focus on a small grid of buttons with a back button
// and a dialog: where the focus starts and how the arrows move it, what it
// passes by, Enter and Escape, a dialog taking the focus and the back key,
// the pointer hiding it, and the gamepad's A, B, d-pad and stick; then the
// real menu played with the keys alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "GameTest.h"
#include "core/Fields.h"
#include "core/Input.h"
#include "core/Runtime.h"
#include "ui/Button.h"
#include "ui/Focus.h"
#include "ui/Pointer.h"
#include "ui/Widget.h"

namespace kage {

// What the fixture's buttons are bound to.
class FocusTestTarget : public Component {
  KAGE_COMPONENT(FocusTestTarget)
 public:
  static void describe(Fields<FocusTestTarget>& f) { f.operation("Name", &FocusTestTarget::Name); }
  std::vector<std::string> names;
  void Name(const std::string& n) { names.push_back(n); }
};
KAGE_REGISTER(FocusTestTarget)

namespace {

class FocusTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    start(KAGE_SOURCE_ASSETS, std::filesystem::path(KAGE_FIXTURES) / "focus_buttons.json");
    enableKeyboardFocus(*rt_);
    rt_->frame();
  }

  // A key tapped in one frame, as the window feeds it.
  void tap(Key key) {
    rt_->input().keyDown(key);
    rt_->frame();
    rt_->input().keyUp(key);
    rt_->frame();
  }
  void pad(int button) {
    gamepadButton(*rt_, button, true);
    rt_->frame();
    gamepadButton(*rt_, button, false);
    rt_->frame();
  }
  std::string focused() const {
    Object* o = focusedObject(*rt_);
    return o ? o->name() : "";
  }
  std::vector<std::string>& clicks() const { return rt_->findComponent<FocusTestTarget>()->names; }
  Object& at(const char* path) const { return *rt_->findPath(path); }
};

TEST_F(FocusTest, TheFirstKeyShowsTheFocusOnTheFirstButtonAndTheArrowsMoveIt) {
  EXPECT_EQ(focused(), "") << "nothing shows before a key";
  tap(Key::Right);
  EXPECT_EQ(focused(), "A") << "the first key only shows the focus";
  struct Step {
    Key key;
    const char* to;
  };
  // E is not interactable and F not focusable: the focus passes them by.
  const Step steps[] = {{Key::Right, "B"}, {Key::Right, "C"}, {Key::Right, "C"}, {Key::Down, "D"},
                        {Key::Right, "B"}, {Key::Left, "A"},  {Key::Up, "Back"},  {Key::Down, "A"}};
  for (const Step& s : steps) {
    tap(s.key);
    EXPECT_EQ(focused(), s.to) << keyName(s.key);
  }
  EXPECT_TRUE(clicks().empty()) << "moving clicks nothing";
  tap(Key::Enter);
  EXPECT_EQ(clicks(), std::vector<std::string>{"a"});
}

TEST_F(FocusTest, EnterWithNothingFocusedOnlyShowsTheFocus) {
  tap(Key::Enter);
  EXPECT_EQ(focused(), "A");
  EXPECT_TRUE(clicks().empty());
  tap(Key::Enter);
  EXPECT_EQ(clicks(), std::vector<std::string>{"a"});
}

// Escape clicks the topmost cancel button that a finger could reach: the
// dialog's, not the back button under its veil. While the dialog is open
// the focus is in it; when it closes the focus goes back to the screen.
TEST_F(FocusTest, ADialogTakesTheFocusAndTheBackKey) {
  tap(Key::Escape);
  EXPECT_EQ(clicks(), std::vector<std::string>{"back"});
  EXPECT_EQ(focused(), "A") << "a key was used: the focus shows";
  tap(Key::Right);
  EXPECT_EQ(focused(), "B");

  at("Canvas/Dialog").setActive(true);
  rt_->frame();
  EXPECT_EQ(focused(), "Yes");
  tap(Key::Down);
  tap(Key::Left);
  EXPECT_EQ(focused(), "Yes") << "nothing under the veil is in reach";
  tap(Key::Right);
  EXPECT_EQ(focused(), "No");
  tap(Key::Escape);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"back", "no"}));

  at("Canvas/Dialog").setActive(false);
  rt_->frame();
  EXPECT_EQ(focused(), "A");
}

TEST_F(FocusTest, ThePointerHidesTheFocusUntilTheNextKey) {
  tap(Key::Right);
  tap(Key::Right);
  ASSERT_EQ(focused(), "B");
  pointerDown(*rt_, kMouseFinger, {10, 700});
  pointerUp(*rt_, kMouseFinger, {10, 700});
  rt_->frame();
  EXPECT_EQ(focused(), "");
  tap(Key::Enter);
  EXPECT_TRUE(clicks().empty()) << "Enter shows the focus again first";
  EXPECT_EQ(focused(), "A");
}

// The gamepad: A confirms and B goes back while the screen has buttons for
// them, the d-pad and the stick move the focus (the stick once per push).
TEST_F(FocusTest, TheGamepadMovesConfirmsAndGoesBack) {
  pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focused(), "A");
  pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focused(), "B");
  gamepadAxis(*rt_, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  rt_->frame();
  gamepadAxis(*rt_, SDL_CONTROLLER_AXIS_LEFTX, 32000);  // still pushed: no second move
  rt_->frame();
  rt_->frame();
  EXPECT_EQ(focused(), "C");
  gamepadAxis(*rt_, SDL_CONTROLLER_AXIS_LEFTX, 12000);  // between the thresholds: still held
  gamepadAxis(*rt_, SDL_CONTROLLER_AXIS_LEFTX, 0);
  rt_->frame();
  gamepadAxis(*rt_, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  rt_->frame();
  gamepadAxis(*rt_, SDL_CONTROLLER_AXIS_LEFTX, 0);
  rt_->frame();
  EXPECT_EQ(focused(), "B");

  pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(clicks(), std::vector<std::string>{"b"});
  EXPECT_FALSE(rt_->input().keyHeld(Key::Z));
  pad(SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"b", "back"}));
}

// With nothing on screen for them, A and B are the jump and throw keys.
TEST_F(FocusTest, WithNoMenuShownTheGamepadsAAndBAreTheGamesKeys) {
  at("Canvas").setActive(false);
  rt_->frame();
  gamepadButton(*rt_, SDL_CONTROLLER_BUTTON_A, true);
  gamepadButton(*rt_, SDL_CONTROLLER_BUTTON_B, true);
  rt_->frame();
  EXPECT_TRUE(rt_->input().keyPressed(Key::Z));
  EXPECT_TRUE(rt_->input().keyPressed(Key::X));
  EXPECT_FALSE(rt_->input().keyPressed(Key::Enter));
  EXPECT_FALSE(rt_->input().keyPressed(Key::Escape));
  gamepadButton(*rt_, SDL_CONTROLLER_BUTTON_A, false);
  gamepadButton(*rt_, SDL_CONTROLLER_BUTTON_B, false);
  rt_->frame();
  EXPECT_FALSE(rt_->input().keyHeld(Key::Z));
  EXPECT_FALSE(rt_->input().keyHeld(Key::X));
  EXPECT_TRUE(clicks().empty());
}

// A button pressed while a menu showed lets go of the key it pressed, even
// if the menu has gone by its release.
TEST_F(FocusTest, AButtonLetsGoOfTheKeyItPressed) {
  gamepadButton(*rt_, SDL_CONTROLLER_BUTTON_A, true);
  rt_->frame();
  EXPECT_TRUE(rt_->input().keyHeld(Key::Enter));
  at("Canvas").setActive(false);
  gamepadButton(*rt_, SDL_CONTROLLER_BUTTON_A, false);
  rt_->frame();
  EXPECT_FALSE(rt_->input().keyHeld(Key::Enter));
  EXPECT_FALSE(rt_->input().keyHeld(Key::Z));
}

}  // namespace
}  // namespace kage
