// Where the lessons that bring something to the ninja put it: 15 units
// ahead of where the ninja stands on the lesson's first frame and half a
// unit above, at depth 0, with no rotation.
#pragma once

#include "core/Template.h"

namespace kage {

class Object;
class Player;
class Runtime;

// The ninja, by the object name "Player", or nullptr.
Player* findPlayer(const Runtime& runtime);
// A copy of `what` ahead of the ninja; nullptr (and nothing made) without
// a ninja or a template.
Object* spawnAheadOf(Runtime& runtime, const Player* player, TemplateRef what);

}  // namespace kage
