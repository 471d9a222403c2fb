/*
 * Turns how far the object has moved in x since its first frame into a position in a list of
 * settings, and colours the camera background and sprite layers from it. onFirstFrame fixes the
 * starting x; onFrame then measures the travel, settingAt maps it to a fractional setting, and
 * colourAt mixes neighbouring colours. The stops must ascend, as the search takes the first stop
 * beyond the travel.
 */
#include "render/SettingBlend.h"

#include <algorithm>
#include <cmath>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "render/Camera.h"
#include "render/Sprite.h"

namespace kage {

void SettingBlend::describe(Fields<SettingBlend>& f) {
  f.field("stops", &SettingBlend::stops)
      .field("blend", &SettingBlend::blend)
      .field("background", &SettingBlend::background)
      .field("layers", &SettingBlend::layers)
      .field("tints", &SettingBlend::tints)
      .state("startX", &SettingBlend::startX)
      .state("travel", &SettingBlend::travel)
      .state("setting", &SettingBlend::setting);
}

float SettingBlend::settingAt(float t) const {
  if (stops.empty() || t <= stops.front()) return 0;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    if (t >= stops[i + 1]) continue;
    // The blend is capped at the gap between the two stops, so it cannot start before stop i. With
    // stops 0 and 1200 and blend 400, travel 1000 gives from 800 and setting 0.5.
    const float span = std::min(std::max(blend, 0.0f), stops[i + 1] - stops[i]);
    const float from = stops[i + 1] - span;
    if (t <= from || span <= 0) return static_cast<float>(i);
    return static_cast<float>(i) + (t - from) / span;
  }
  return static_cast<float>(stops.size() - 1);
}

Color SettingBlend::colourAt(const std::vector<Color>& colours, float s) {
  if (colours.empty()) return {};
  const float last = static_cast<float>(colours.size() - 1);
  const float at = std::clamp(s, 0.0f, last);
  const auto i = static_cast<std::size_t>(std::floor(at));
  // At the last colour there is no next one to mix with: two colours read at 1.25 clamp to 1 and
  // give the second.
  if (i + 1 >= colours.size()) return colours.back();
  const float k = at - static_cast<float>(i);
  const Color& a = colours[i];
  const Color& b = colours[i + 1];
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

void SettingBlend::onFirstFrame() {
  startX = object().position().x;
  onFrame();
}

void SettingBlend::onFrame() {
  travel = object().position().x - startX;
  setting = settingAt(travel);
  if (!background.empty())
    if (Camera* c = object().get<Camera>()) c->background = colourAt(background, setting);
  for (std::size_t i = 0; i < layers.size() && i < tints.size(); ++i)
    if (SpriteRenderer* s = layers[i].get(); s && !tints[i].empty()) s->tint = colourAt(tints[i], setting);
}

KAGE_REGISTER(SettingBlend)

}  // namespace kage
