// Keyboard and gamepad focus: menus played without a pointer.
//
// Once enabled on a runtime (the game does it at start-up), every frame,
// right after the input latched:
//
//   arrows (d-pad, left stick)  move the focus to the nearest button in that
//                               direction; the first press only shows the
//                               focus where it is
//   Enter (the gamepad's A)     clicks the focused button; with nothing
//                               focused it only shows the focus
//   Escape (the gamepad's B,    clicks the topmost "cancel" button: a
//   a phone's back button)      screen's back button, a dialog's close box
//
// The focus goes only where a finger could press: a shown, interactable
// Button marked "focusable" (the default) that is the pointer's target at
// its own centre, so the buttons under an open dialog or a screen's veil
// are out of reach until it closes. The first reachable button in scene
// order is where the focus starts on every screen, and where it goes back
// when the focused button is hidden or covered. Once a key or the gamepad
// has been used, the focus shows by itself on every later screen; a press
// of the mouse or a finger hides it until the next key.
//
// The focused button draws a ring round itself (Button.h). Buttons that a
// player reaches with the game's own keys during a run (the pause button)
// set "focusable": false, so that Z, Down and the gamepad's A stay the
// ninja's while nothing else can take them.
#pragma once

namespace kage {

class Button;
class Object;
class Runtime;

void enableKeyboardFocus(Runtime& runtime);

// The focused button's object while the focus shows, else nullptr.
Object* focusedObject(Runtime& runtime);
// Whether a button can take the focus now (the gamepad's A then confirms
// instead of jumping).
bool focusAvailable(Runtime& runtime);
// The button Escape would click now, or nullptr.
Button* cancelButton(Runtime& runtime);

// The pointer was used: hide the focus until the next key.
void hideFocus(Runtime& runtime);
// A key or the gamepad was used: the focus may show.
void useKeys(Runtime& runtime);

}  // namespace kage
