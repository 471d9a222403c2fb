// Input: keys and virtual buttons.
//
// A key or a virtual button is "pressed" in the frame it went down and
// "held" in every frame it is down (a tap that goes down and up between two
// frames still counts as pressed and held for one frame). Virtual buttons are
// driven by on-screen controls: each OnScreenControl names the virtual button
// it drives, and that name can change at run time; a control named "" drives
// nothing. The window (pointer, touch, gamepad) and the headless script feed
// both through the same calls; they take effect at the next frame's input
// phase.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"

namespace kage {

enum class Key {
  Z, X, C, Up, Down, Left, Right, Space, Enter, Escape, Backspace, P, M, F11, F12,
  Count
};

// "Z", "Down", "Escape"... as the headless script writes them.
const char* keyName(Key key);
std::optional<Key> keyNamed(std::string_view name);

// An on-screen control: the touch button on its object drives the virtual
// button named by `button`. The game may rename it at any moment (the
// tutorial switches controls off and on this way); the next input phase
// reads the new name. Renamed "", it drives nothing, and the Image on its
// object draws faded (kDeadAlpha) so that a player sees it is off.
class OnScreenControl : public Component {
  KAGE_COMPONENT(OnScreenControl)
 public:
  // How much of its alpha the image of a control driving nothing keeps.
  static constexpr float kDeadAlpha = 0.35f;

  static void describe(Fields<OnScreenControl>& f);

  std::string button;  // the virtual button it drives; "" drives nothing
  bool live() const { return !button.empty(); }

  // Held by a finger, the mouse or a script. Counts go up on each press so
  // that two fingers on one control hold it until both leave.
  void press();
  void release();
  void releaseAll();
  bool down() const { return fingers_ > 0; }

 private:
  friend class Input;
  int fingers_ = 0;
  bool wentDown_ = false;  // pressed since the last input phase
};

// Something a click can press: a button widget. The pointer and the
// headless script's "click" step go through this.
class Clickable {
 public:
  virtual ~Clickable() = default;
  // Returns false when the click was refused (a non-interactable button).
  virtual bool click() = 0;
};

class Input {
 public:
  bool keyPressed(Key key) const { return pressed_[index(key)]; }
  bool keyHeld(Key key) const { return held_[index(key)]; }
  bool buttonPressed(std::string_view name) const;
  bool buttonHeld(std::string_view name) const;

  // Feeding, from the window or the script.
  void keyDown(Key key);
  void keyUp(Key key);
  void releaseAllKeys();

  // The input phase of a frame: latches what went down and what is down.
  void beginFrame(const std::vector<OnScreenControl*>& controls);

 private:
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> down_{};      // raw state from the feed
  std::array<bool, kKeys> wentDown_{};  // went down since the last phase
  std::array<bool, kKeys> pressed_{};
  std::array<bool, kKeys> held_{};
  // Names of the virtual buttons pressed and held this frame. Kept as
  // reusable slots so that a warm frame allocates nothing.
  struct Names {
    std::vector<std::string> slots;
    std::size_t count = 0;
    void clear() { count = 0; }
    void add(const std::string& n);
    bool has(std::string_view n) const;
  };
  Names buttonsPressed_;
  Names buttonsHeld_;
};

}  // namespace kage
