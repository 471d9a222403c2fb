// SceneSingleton: the base of a component that the current scene holds once
// and that other parts reach by its type rather than through a reference:
// the run state, the HUD, the power-up bar, and the menus to come.
//
//   class UIManager : public SceneSingleton<UIManager> {
//     KAGE_COMPONENT(UIManager)
//    public:
//     static constexpr const char* kMissingLine = "UiManager is null!";
//     ...
//   };
//
//   if (auto* ui = UIManager::Instance()) ui->MetrosPercorridos(12);
//
// The component registers itself when it is created and unregisters when it
// is removed, so a later scene never reaches one destroyed with its own.
// Instance() logs T::kMissingLine as an error and returns nullptr while the
// scene has none. A component that needs its own onCreate() or onRemove()
// calls these first.
#pragma once

#include "core/Component.h"
#include "core/Log.h"

namespace kage {

template <class T>
class SceneSingleton : public Component {
 public:
  static T* Instance() {
    if (!instance_) Log::error(T::kMissingLine);
    return static_cast<T*>(instance_);
  }

  void onCreate() override { instance_ = this; }
  void onRemove() override { release(); }

 protected:
  // One destroyed without a removal (with its runtime) leaves no dangling
  // registration either.
  ~SceneSingleton() override { release(); }

 private:
  void release() {
    if (instance_ == this) instance_ = nullptr;
  }

  static inline SceneSingleton* instance_ = nullptr;
};

}  // namespace kage
