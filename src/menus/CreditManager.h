// CreditManager: the credits screen's way back. ReturnMainMenu plays
// "ReturnSound" on the first shown sound registry and loads the main menu.
//
//   { "type": "CreditManager", "nameScene": "menu" }
#pragma once

#include <string>

#include "core/Component.h"

namespace kage {

class CreditManager : public Component {
  KAGE_COMPONENT(CreditManager)
 public:
  static void describe(Fields<CreditManager>& f);

  std::string nameScene;

  void ReturnMainMenu();
};

}  // namespace kage
