/*
 * Draws a tinted background through drawImage; blocksPointer is only loaded here and has no effect
 * on the drawing.
 */
#include "ui/Panel.h"

#include "core/Fields.h"
#include "ui/Image.h"
#include "ui/Widget.h"

namespace kage {

void Panel::describe(Fields<Panel>& f) {
  f.field("color", &Panel::color).field("sprite", &Panel::sprite).field("blocksPointer", &Panel::blocksPointer);
}

void Panel::drawUi(Renderer& r) { drawImage(r, sprite, widgetRect(object()), color); }

KAGE_REGISTER(Panel)

}  // namespace kage
