// Small value types shared by every facility: points, vectors and colours.
#pragma once

#include <cmath>
#include <cstdint>

namespace kage {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

// World positions keep a z so that scene data can order layers by depth the
// way the art was laid out; physics and distances use x and y only.
struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3() = default;
  Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  Vec3(Vec2 v) : x(v.x), y(v.y) {}
  Vec2 xy() const { return {x, y}; }
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
};

inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
// Distances between objects count depth too, as the game's range rules do.
inline float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float distance(Vec3 a, Vec3 b) { return length(a - b); }

// Colour with components from 0 to 1, as scene data writes them.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

// A set of physics layers, one bit per layer of assets/layers.json.
struct LayerMask {
  std::uint32_t bits = 0;
  bool has(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  friend bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace kage
