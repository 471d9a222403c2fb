// The field table that every lesson shares; each lesson's describe() starts
// with it. For the lessons' .cpp files only.
#pragma once

#include "core/Fields.h"
#include "core/Input.h"
#include "ui/Label.h"
#include "tutorial/BaseTutorialScript.h"

namespace kage {

template <class T>
void describeTutorial(Fields<T>& f) {
  // The members are the base's; naming the value type lets them convert.
  f.template state<Ref<OnScreenControl>>("statusBotaoJump", &T::statusBotaoJump)
      .template state<Ref<OnScreenControl>>("statusBotaoCrouch", &T::statusBotaoCrouch)
      .template state<Ref<OnScreenControl>>("statusBotaoShuriken", &T::statusBotaoShuriken)
      .template field<ObjectRef>("Panel", &T::Panel)
      .template field<ObjectRef>("NextPanel", &T::NextPanel)
      .template field<ObjectRef>("Ok", &T::Ok)
      .template field<ObjectRef>("Not", &T::Not)
      .template field<Ref<Label>>("BaseText", &T::BaseText)
      .template field<std::vector<std::string>>("ChangeString", &T::ChangeString)
      .template field<bool>("cantPressAgain", &T::cantPressAgain)
      .template state<int>("stringAtual", &T::stringAtual);
}

}  // namespace kage
