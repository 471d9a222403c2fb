// ScoreManager: a singleton kept for the whole application. It has no
// behaviour of its own beyond being the one copy: the splash scene brings
// the first (the splash is loaded once per start), and the copy that the
// menu carries, for runs started on the menu, removes itself.
//
//   { "name": "ScoreManager", "components": [ { "type": "ScoreManager" } ] }
#pragma once

#include "core/Component.h"

namespace kage {

class ScoreManager : public Component {
  KAGE_COMPONENT(ScoreManager)
 public:
  static void describe(Fields<ScoreManager>& f);
  ~ScoreManager() override;

  // The registered copy, or nullptr.
  static inline ScoreManager* instance = nullptr;

  void onCreate() override;
  void onRemove() override;
};

}  // namespace kage
