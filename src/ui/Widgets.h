// Layer ui/: widgets, the pointer, touch and gamepad routing, and the
// keyboard focus. Uses core/, animation/ (an image may play an animator's
// frames) and render/.
//
// The widget toolkit, all of it: include this to build an interface.
//
//   Widget   (Widget.h)   where a UI object sits: anchor, offset, size,
//                         pivot on the 1280x720 reference canvas
//   Label    (Label.h)    text with a colour, a size, an alignment, bold
//   Image    (Image.h)    a sprite or a plain colour rect, with a fill amount
//   Panel    (Panel.h)    a background that groups and shields its children
//   Button   (Button.h)   interactable, coloured by state, calls operations
//                         named in data on a click
//   Pointer  (Pointer.h)  mouse, touch and gamepad: what a finger lands on,
//                         clicks, on-screen controls held by several fingers
//   Focus    (Focus.h)    menus played with the arrows, Enter and Escape or
//                         the gamepad: the ring, its moves, the back button
//   Text     (Text.h)     fonts and rendered strings under the labels
//
// A HUD in scene data, for instance:
//
//   { "name": "Canvas", "components": [ { "type": "Widget", "anchor": "stretch" } ],
//     "children": [
//       { "name": "Distance", "components": [
//           { "type": "Widget", "anchor": "top", "offset": [0, 20], "size": [300, 60] },
//           { "type": "Label", "text": "0m", "size": 40, "alignment": "center", "bold": true } ] },
//       { "name": "Pause", "components": [
//           { "type": "Widget", "anchor": "topRight", "offset": [-20, 20], "size": [80, 80] },
//           { "type": "Button", "sprite": "ui/pause", "gamepadStart": true,
//             "onClick": [ { "object": "Canvas/GameManager", "component": "UIManager",
//                            "operation": "PauseGame" } ] } ] },
//       { "name": "Jump", "components": [
//           { "type": "Widget", "anchor": "bottomLeft", "offset": [30, -30], "size": [160, 160] },
//           { "type": "Image", "sprite": "ui/jump", "color": [1, 1, 1, 0.6] },
//           { "type": "OnScreenControl", "button": "Jump" } ] } ] }
//
// Every shown Label, Image, Panel and Button draws itself after the world,
// in scene order, so later objects lie on top; the pointer looks at them in
// the opposite order, so a press goes to what the player sees on top.
#pragma once

#include "ui/Button.h"
#include "ui/Focus.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/Pointer.h"
#include "render/Text.h"
#include "ui/Widget.h"
