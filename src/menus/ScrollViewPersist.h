// ScrollViewPersist: keeps its object (and what hangs under it) through a
// reload of the scene it belongs to, and leaves with that scene.
//
// The first copy registers and keeps its object across loads; a copy that a
// reload brings in again removes itself, so the kept one carries on as it
// was. It notes the name of the scene it registered in, and on the first
// frame that finds another scene active it removes itself and gives up the
// registration, so the next visit of its scene starts from a fresh copy.
// The main menu holds one: it lives through the reload that follows a paid
// menu video and goes when the player leaves the menu.
//
//   { "name": "ScrollViewPersist", "components": [ { "type": "ScrollViewPersist" } ] }
#pragma once

#include <string>

#include "core/Component.h"

namespace kage {

class ScrollViewPersist : public Component {
  KAGE_COMPONENT(ScrollViewPersist)
 public:
  static void describe(Fields<ScrollViewPersist>& f);
  ~ScrollViewPersist() override;

  // The registered copy, or nullptr.
  static inline ScrollViewPersist* instance = nullptr;

  // The scene it registered in ("" for a copy that removed itself).
  const std::string& homeScene() const { return homeScene_; }

  void onCreate() override;
  void onFrame() override;
  void onRemove() override;

 private:
  std::string homeScene_;
};

}  // namespace kage
