// Buttons: a pressable rect that calls component operations named in data.
//
//   { "type": "Button",
//     "interactable": true,                 false: ignores presses, dimmed
//     "normalColor": [1, 1, 1, 1],          the background's colour by state
//     "pressedColor": [0.78, 0.78, 0.78, 1],
//     "disabledColor": [0.78, 0.78, 0.78, 0.5],
//     "sprite": "ui/button",                optional: a plain rect without
//     "onClick": [                          called in this order on a click
//       { "object": "Canvas/GameManager", "component": "UIManager", "operation": "PauseGame" },
//       { "object": "Shop", "component": "ShopController", "operation": "Pick", "argument": 2 } ],
//     "gamepadStart": true,                 the gamepad's Start button
//                                           clicks it (Pointer.h)
//     "focusable": true,                    false: the keyboard focus passes
//                                           it by (Focus.h)
//     "cancel": false }                     true: Escape or the gamepad's B
//                                           clicks it (a back button, a
//                                           dialog's close box; Focus.h)
//
// A binding names an object (by path, as every object field), a component
// on it by type name (the first of that type) and an operation from that
// component type's operation table. All three are checked when the scene
// loads: a binding that names nothing is bad scene data. "argument" is
// given exactly when the operation takes one; it is read when the click
// comes, with object paths taken from the top of the scene.
//
// A click is a press and a release inside the button by the same finger or
// the mouse (Pointer.h), or a call of click() from a script or the game. A
// hidden or non-interactable button refuses it. An operation that fails is
// logged and the other bindings still run; nothing escapes the click.
// Operations run on their component whether its object is shown or not.
//
// The button's background is its sprite (or a plain rect) in the colour of
// its state: disabled while not interactable, pressed while a finger is
// down on it and inside it, normal otherwise. Its caption and icons are
// child widgets with colours of their own. While the keyboard focus is on
// it, a ring is drawn round it.
#pragma once

#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Codec.h"
#include "core/Input.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "render/Render.h"

namespace kage {

struct OperationInfo;

struct ButtonBinding {
  std::string object;     // the path as written
  std::string component;  // the type name as written
  std::string operation;
  std::shared_ptr<const Json> argument;  // none when the operation takes none
  Ref<Component> target;
  const OperationInfo* call = nullptr;
};

template <>
struct Codec<ButtonBinding> {
  static void load(ButtonBinding& v, const Json& j, const LoadContext& ctx);
  static void save(const ButtonBinding& v, Json& out);
};

class Button : public Component, public UiDrawable, public Clickable {
  KAGE_COMPONENT(Button)
 public:
  static void describe(Fields<Button>& f);

  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  std::string sprite;
  std::vector<ButtonBinding> onClick;
  bool gamepadStart = false;
  bool focusable = true;
  bool cancel = false;

  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }

  // Runs the bindings; false (and nothing runs) when the button is hidden
  // or not interactable.
  bool click() override;

  // Fingers down on the button and inside it, kept by the pointer.
  bool pressed() const { return presses_ > 0; }
  void pressEntered() { ++presses_; }
  void pressLeft() {
    if (presses_ > 0) --presses_;
  }
  // The background colour for the button's state now.
  Color stateColor() const;

  void drawUi(Renderer& r) override;

 private:
  bool interactable_ = true;
  int presses_ = 0;
};

}  // namespace kage
