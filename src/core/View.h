// A point of view: the object the screen is centred on. The render layer's
// Camera is one; sounds are heard from the main view, so the audio layer
// needs no camera of its own.
#pragma once

#include "core/Component.h"

namespace kage {

class View : public Component {
 public:
  // The first shown view of the scene, in scene order, or nullptr.
  static View* main(const Runtime& runtime);
};

}  // namespace kage
