// Particle effects: a burst of small squares or dots flung out from an
// object when it is created (a death puff, a pick-up sparkle).
//
//   { "type": "ParticleBurst",
//     "count": 20,              particles per burst
//     "speed": 4,               world units per second, at most
//     "speedVariation": 0.5,    each particle gets speed * (1 - v .. 1)
//     "direction": 90,          degrees, counter-clockwise from +x (90 is up)
//     "spread": 360,            degrees: the cone around "direction"
//     "gravity": 9.81,          world units per second squared, downward
//     "lifetime": 0.8,          seconds of game time
//     "color": "#ffffff",
//     "endColor": "#ffffff00",  optional: colour at the end of the life; by
//                               default "color" faded out
//     "size": 0.15,             world units across
//     "shape": "square",        "square" or "circle"
//     "sortingOrder": 0,        among the bursts; all bursts draw above the
//                               sprites
//     "aboveInterface": false,  true: drawn after the interface (over a
//                               panel that dims the screen)
//     "removeAfter": 2 }        optional: removes the burst's object that
//                               many seconds after its creation (0: never)
//
// Particles live in the world: they stay where they were flung when the
// object moves. They run on game time, so they freeze while the game is
// paused, and neither move nor show while the object is hidden.
#pragma once

#include <optional>
#include <vector>

#include "core/Component.h"
#include "core/Codec.h"
#include "core/Math.h"
#include "render/Render.h"

namespace kage {

// A colour that scene data may leave out.
struct OptionalColor {
  std::optional<Color> value;
};

template <>
struct Codec<OptionalColor> {
  static void load(OptionalColor& v, const Json& j, const LoadContext& ctx);
  static void save(const OptionalColor& v, Json& out);
};

enum class ParticleShape { Square, Circle };

class ParticleBurst : public Component {
  KAGE_COMPONENT(ParticleBurst)
 public:
  static void describe(Fields<ParticleBurst>& f);

  int count = 20;
  float speed = 4;
  float speedVariation = 0.5f;
  float direction = 90;
  float spread = 360;
  float gravity = 9.81f;
  float lifetime = 0.8f;
  Color color;
  OptionalColor endColor;
  float size = 0.15f;
  ParticleShape shape = ParticleShape::Square;
  int sortingOrder = 0;
  bool aboveInterface = false;
  float removeAfter = 0;

  struct Particle {
    Vec2 position;
    Vec2 velocity;
    float age = 0;
  };

  // Flings another burst from the object's position (creation does it once).
  void emit();
  // Particles still alive.
  std::size_t alive() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // A particle's colour at an age.
  Color colorAt(float age) const;

  void onCreate() override;
  void onFrame() override;
  void draw(Renderer& r, const WorldView& view) const;

 private:
  void advance(float seconds);
  std::vector<Particle> particles_;
};

}  // namespace kage
