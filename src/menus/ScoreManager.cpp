/*
 * Registers the first copy created in a static pointer and gives that registration up on removal
 * or destruction.
 */
#include "menus/ScoreManager.h"

#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "game/KeptSingleton.h"

namespace kage {

void ScoreManager::describe(Fields<ScoreManager>& f) {
  f.state("registered", [](const ScoreManager& s) { return Json(instance == &s); });
}

// Covers a copy destroyed without onRemove, which would leave instance dangling.
ScoreManager::~ScoreManager() { forgetCopy(instance, this); }

void ScoreManager::onCreate() { keepFirstCopy(instance, *this); }

void ScoreManager::onRemove() { forgetCopy(instance, this); }

KAGE_REGISTER(ScoreManager)

}  // namespace kage
