// The rule of the singletons that outlive their scene (the sound registry,
// the menus' ScoreManager and ScrollViewPersist, the menu's coin tally):
// the first copy made registers itself and keeps its object across scene
// loads; a copy brought in by a later scene hides at once (so that lookups
// already find the one that stays) and is removed at the end of its frame.
//
//   void ScoreManager::onCreate() { keepFirstCopy(instance, *this); }
//   ScoreManager::~ScoreManager() { forgetCopy(instance, this); }
#pragma once

#include "core/Runtime.h"

namespace kage {

// Returns true when `self` is the copy that stays.
template <class T>
bool keepFirstCopy(T*& instance, T& self) {
  T* live = instance;
  if (live && live != &self && !live->object().removed() && &live->runtime() == &self.runtime()) {
    self.object().setActive(false);
    self.runtime().remove(self.object());
    return false;
  }
  instance = &self;
  self.runtime().keepAcrossLoads(self.object());
  return true;
}

template <class T>
void forgetCopy(T*& instance, const T* self) {
  if (instance == self) instance = nullptr;
}

}  // namespace kage
