// Codecs: how one type of value is read from scene data and written to
// snapshots. Fields.h builds a component's field table out of them; this
// header is what a type of its own needs to declare one beside it:
//
//   template <>
//   struct Codec<Fraction> {
//     static void load(Fraction& v, const Json& j, const LoadContext& ctx);
//     static void save(const Fraction& v, Json& out);
//   };
//
// with both defined in the .cpp, which includes <nlohmann/json.hpp>. Only
// the JSON library's forward declarations come in here, so a header that
// declares a codec costs its includers nothing.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

using Json = nlohmann::json;

class ComponentType;

// A value that does not fit its field. The scene loader adds the file, the
// object and the field to the message.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a codec may ask of the scene being loaded.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // The object at that path in the file being loaded, or nullptr.
  virtual Object* object(std::string_view path) const = 0;
  // The template of that name, or nullptr (an error is thrown by the caller).
  virtual const Template* templateNamed(std::string_view name) const = 0;
  // The index of a layer of assets/layers.json, or -1.
  virtual int layerNamed(std::string_view name) const = 0;
  virtual const std::filesystem::path& assets() const = 0;
};

// The span a number read from scene data must lie in. A field given one
// (Fields::field(name, member, range)) refuses any value outside it: each
// coordinate of a point, each item of a list. Every number read is finite
// and fits its type, range or not.
struct Range {
  double min;
  double max;
};

// Spans fit for what the physics and the game compute from data: inside
// them nothing can overflow a float, turn to NaN or trip the physics
// engine's own checks.
namespace fit {
inline constexpr Range kPosition{-1e6, 1e6};        // world units
inline constexpr Range kSize{0, 1e4};               // sizes and radii, world units
inline constexpr Range kAngle{-1e6, 1e6};           // degrees
inline constexpr Range kSpeed{-1e4, 1e4};           // world units per second
inline constexpr Range kAngularSpeed{-1e5, 1e5};    // degrees per second
inline constexpr Range kForce{-1e5, 1e5};           // forces and impulses
inline constexpr Range kGravity{-1e3, 1e3};         // world units per second squared
inline constexpr Range kFactor{-1e3, 1e3};          // scales, multipliers
inline constexpr Range kMass{0, 1e5};
inline constexpr Range kDuration{0, 1e6};           // seconds
inline constexpr Range kUnit{0, 1};                 // fractions, volumes
}  // namespace fit

// "a number", "the text \"abc\"": for error messages.
std::string describeJson(const Json& j);
std::string layerName(int layer);

template <class V, class Enable = void>
struct Codec;

#define KAGE_DECLARE_CODEC(V)                                         \
  template <>                                                         \
  struct Codec<V> {                                                   \
    static void load(V& v, const Json& j, const LoadContext& ctx);    \
    static void save(const V& v, Json& out);                          \
  }

KAGE_DECLARE_CODEC(int);
KAGE_DECLARE_CODEC(float);
KAGE_DECLARE_CODEC(double);
KAGE_DECLARE_CODEC(bool);
KAGE_DECLARE_CODEC(std::string);
KAGE_DECLARE_CODEC(Vec2);
KAGE_DECLARE_CODEC(Vec3);
KAGE_DECLARE_CODEC(Color);
KAGE_DECLARE_CODEC(LayerMask);
KAGE_DECLARE_CODEC(ObjectRef);
KAGE_DECLARE_CODEC(TemplateRef);
// A computed snapshot value, written as it is.
KAGE_DECLARE_CODEC(Json);

#undef KAGE_DECLARE_CODEC

// A value's JSON, for code that writes JSON itself (and so includes
// <nlohmann/json.hpp>: J is Json, deferred until it is complete).
template <class V, class J = Json>
J toJson(const V& v) {
  J out;
  Codec<V>::save(v, out);
  return out;
}

// The pieces the generic codecs below are made of, so that they need no
// JSON library of their own.
namespace codec {
// The object a path names in the scene being loaded; nullptr for null.
Object* loadObject(const Json& j, const LoadContext& ctx);
[[noreturn]] void missingComponent(const Object& o, const std::string& type);
void saveObject(const Object* o, Json& out);
// A list's length (FieldError when it is no list), and its items.
std::size_t listSize(const Json& j);
const Json& listItem(const Json& j, std::size_t i);
void startList(Json& out);
Json& appendItem(Json& out);
// One of `names`, by its index; FieldError naming the allowed ones.
std::size_t loadName(const Json& j, const std::vector<std::string>& names);
void saveName(const std::string* name, Json& out);
std::string componentTypeName(const ComponentType& type);
// FieldError when `v` lies outside `range`.
void checkRange(double v, const Range& range);
void checkRange(const Vec2& v, const Range& range);
void checkRange(const Vec3& v, const Range& range);
}  // namespace codec

template <class V>
void checkRange(const V& v, const Range& range) {
  if constexpr (std::is_arithmetic_v<V>) {
    codec::checkRange(static_cast<double>(v), range);
  } else if constexpr (requires { v.size(); v[0]; }) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      try {
        checkRange(v[i], range);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  } else {
    codec::checkRange(v, range);
  }
}

// A component, written as its object's path.
template <class T>
struct Codec<Ref<T>> {
  static void load(Ref<T>& v, const Json& j, const LoadContext& ctx) {
    // The objects of a scene being built are not live yet: resolve through
    // the scene, not through a reference.
    Object* o = codec::loadObject(j, ctx);
    if (!o) {
      v = Ref<T>();
      return;
    }
    T* c = o->template get<T>();
    if (!c) {
      std::string type = "the component";
      if constexpr (requires { T::staticType(); }) type = codec::componentTypeName(T::staticType());
      codec::missingComponent(*o, type);
    }
    v = Ref<T>(c);
  }
  static void save(const Ref<T>& v, Json& out) { codec::saveObject(v ? &v->object() : nullptr, out); }
};

template <class V>
struct Codec<std::vector<V>> {
  static void load(std::vector<V>& v, const Json& j, const LoadContext& ctx) {
    const std::size_t n = codec::listSize(j);
    v.clear();
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      try {
        Codec<V>::load(v[i], codec::listItem(j, i), ctx);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static void save(const std::vector<V>& v, Json& out) {
    codec::startList(out);
    for (const auto& x : v) Codec<V>::save(x, codec::appendItem(out));
  }
};

}  // namespace kage
