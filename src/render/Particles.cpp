/*
 * Simulates and draws short-lived particles, kept in one vector per burst. Creation or the Emit
 * operation appends them at the object's position; onFrame then ages and moves them by the
 * runtime's time step and drops the expired, and draw maps the rest to the canvas. Gravity,
 * lifetime, size and colours are read on use rather than stored per particle, so changing them
 * also affects particles already in flight.
 */
#include "render/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Random.h"
#include "core/Runtime.h"

namespace kage {
namespace {

// A burst is effect dressing: a scene asking for a million particles is a
// typing slip, not a wish to stall every frame.
constexpr int kMaxParticlesPerBurst = 2000;

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void Codec<OptionalColor>::load(OptionalColor& v, const Json& j, const LoadContext& ctx) {
  // Null stands for "not set", and save writes it back as null, so the unset state survives a
  // round trip.
  if (j.is_null()) {
    v.value.reset();
    return;
  }
  Color c;
  Codec<Color>::load(c, j, ctx);
  v.value = c;
}

void Codec<OptionalColor>::save(const OptionalColor& v, Json& out) {
  out = [&]() -> Json {
  return v.value ? toJson(*v.value) : Json(nullptr);
}();
}

void ParticleBurst::describe(Fields<ParticleBurst>& f) {
  f.field("count", &ParticleBurst::count)
      .field("speed", &ParticleBurst::speed, fit::kSpeed)
      .field("speedVariation", &ParticleBurst::speedVariation, fit::kSpeed)
      .field("direction", &ParticleBurst::direction, fit::kAngle)
      .field("spread", &ParticleBurst::spread, fit::kAngle)
      .field("gravity", &ParticleBurst::gravity, fit::kGravity)
      .field("lifetime", &ParticleBurst::lifetime, fit::kDuration)
      .field("color", &ParticleBurst::color)
      .field("endColor", &ParticleBurst::endColor)
      .field("size", &ParticleBurst::size, fit::kSize)
      .field("shape", &ParticleBurst::shape, {{"square", ParticleShape::Square}, {"circle", ParticleShape::Circle}})
      .field("sortingOrder", &ParticleBurst::sortingOrder)
      .field("aboveInterface", &ParticleBurst::aboveInterface)
      .field("removeAfter", &ParticleBurst::removeAfter, fit::kDuration)
      .state("alive", [](const ParticleBurst& p) { return Json(p.alive()); })
      .operation("Emit", &ParticleBurst::emit);
}

void ParticleBurst::onCreate() {
  if (removeAfter > 0) runtime().remove(object(), removeAfter);
  emit();
}

void ParticleBurst::emit() {
  if (lifetime <= 0) return;
  // The limit holds per call: a negative count gives none, and repeated calls add to the particles
  // still alive.
  const int n = std::clamp(count, 0, kMaxParticlesPerBurst);
  const Vec2 from = object().position().xy();
  const float variation = std::clamp(speedVariation, 0.0f, 1.0f);
  // Half the cone lies on either side: direction 90 with spread 60 gives angles from 60 to 120.
  const float half = std::clamp(spread, 0.0f, 360.0f) / 2;
  particles_.reserve(particles_.size() + static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float degrees = direction + Random::range(-half, half);
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    const float v = speed * Random::range(1 - variation, 1.0f);
    particles_.push_back({from, {std::cos(radians) * v, std::sin(radians) * v}, 0});
  }
}

void ParticleBurst::onFrame() { advance(runtime().time().delta()); }

void ParticleBurst::advance(float dt) {
  if (dt <= 0 || particles_.empty()) return;
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before the move uses it: with gravity 10 and a step of 0.1, a resting
    // particle reaches -1 and drops 0.1 in that step.
    p.velocity.y -= gravity * dt;
    p.position = p.position + p.velocity * dt;
  }
  std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
}

Color ParticleBurst::colorAt(float age) const {
  // Without an end colour only alpha changes: an opaque colour at age 0.4 of 0.8 has alpha 0.5.
  const Color end = endColor.value.value_or(Color{color.r, color.g, color.b, 0});
  const float t = lifetime > 0 ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1;
  return {lerp(color.r, end.r, t), lerp(color.g, end.g, t), lerp(color.b, end.b, t), lerp(color.a, end.a, t)};
}

void ParticleBurst::draw(Renderer& r, const WorldView& view) const {
  // At least one canvas pixel, so tiny particles stay visible in a wide view; 0.15 units at 72
  // pixels per unit gives 10.8.
  const float px = std::max(1.0f, size * view.pixelsPerUnit);
  for (const Particle& p : particles_) {
    const Vec2 c = view.toCanvas(p.position);
    if (c.x + px < 0 || c.y + px < 0 || c.x - px > Canvas::kWidth || c.y - px > Canvas::kHeight) continue;
    const Color col = colorAt(p.age);
    if (shape == ParticleShape::Circle)
      r.fillCircle(c, px / 2, col);
    else
      r.fillRect({c.x - px / 2, c.y - px / 2, px, px}, col);
  }
}

KAGE_REGISTER(ParticleBurst)

}  // namespace kage
