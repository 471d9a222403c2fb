// Pointer, touch and gamepad input for the widgets.
//
// The window turns mouse and touch events into canvas coordinates
// (Canvas::toCanvas) and feeds them here, one finger at a time; the mouse is
// finger kMouseFinger. Each call acts at once: a press holds an on-screen
// control before the next frame's input phase latches it, and a click runs
// its button's operations there and then. Feed these from the main loop or
// from an input-phase hook, never from a render hook.
//
// What a finger lands on: the topmost shown object under it (the last in
// scene order, as it is drawn last) that takes the pointer:
//
//   - a Button: pressed while the finger is down and inside it; a release
//     inside it clicks it. A non-interactable button takes the press and
//     does nothing with it, now or when it is released.
//   - an OnScreenControl on an object with a Widget: held from the moment
//     the finger goes down until that finger lifts, wherever it wanders,
//     as on a phone. Each finger holds its own control, so "Jump" and
//     "Shuriken" can be held together; two fingers on one control hold it
//     until both lift. The virtual button is the control's name of the
//     moment (a control renamed "" drives nothing).
//   - a Panel that blocks the pointer: takes the press and does nothing.
//
// Labels and images take no presses. An on-screen control is drawn by a
// Widget and an Image (or a Panel with "blocksPointer": false) on its own
// object; it needs no component of its own for that.
//
// The gamepad (SDL game controller buttons):
//
//   A                 the Z key (jump); Enter while a button can take the
//                     keyboard focus (Focus.h)
//   X or B            the X key (throw); B is Escape while a "cancel"
//                     button is shown
//   d-pad, left stick the arrow keys (down: crouch; all four move the
//                     focus)
//   Start             clicks the topmost shown Button marked
//                     "gamepadStart": true, as a finger would (so the pause
//                     menu's continue button, above the pause button, takes
//                     it while the menu is shown); nothing if the scene has
//                     none
#pragma once

#include "core/Math.h"

namespace kage {

class Object;
class Runtime;

inline constexpr long kMouseFinger = -1;

void pointerDown(Runtime& runtime, long finger, Vec2 canvasPoint);
void pointerMove(Runtime& runtime, long finger, Vec2 canvasPoint);
void pointerUp(Runtime& runtime, long finger, Vec2 canvasPoint);
// Lifts every finger without clicking anything and lets go of the gamepad
// buttons held (the window lost focus, the system cancelled the touches:
// their releases will not come).
void releaseAllPointers(Runtime& runtime);

// Game controller buttons, numbered as SDL numbers them, so that the window
// passes its events' numbers straight through.
struct Pad {
  static constexpr int A = 0, B = 1, X = 2, Y = 3, Back = 4, Start = 6;
  static constexpr int Up = 11, Down = 12, Left = 13, Right = 14;
  static constexpr int Count = 21;  // numbers from here up are no button
};

void gamepadButton(Runtime& runtime, int padButton, bool down);
// The left stick's axes, numbered as SDL numbers them; a move reports
// -32768 to 32767.
struct PadAxis {
  static constexpr int LeftX = 0, LeftY = 1;
  static constexpr int Count = 6;
};
void gamepadAxis(Runtime& runtime, int padAxis, int value);

// The object a finger going down at that point would land on, or nullptr.
Object* pointerTarget(Runtime& runtime, Vec2 canvasPoint);

}  // namespace kage
