// Field tables: how a component's scene data is read and how it shows in
// snapshots, written once per component.
//
//   class Door : public Component {
//     KAGE_COMPONENT(Door)
//    public:
//     static void describe(Fields<Door>& f) {
//       f.field("speed", &Door::speed)          // scene data, and dumped
//        .field("target", &Door::target)        // an ObjectRef: a path in the data
//        .state("opened", &Door::opened)        // dumped only; not scene data
//        .operation("Open", &Door::Open);       // callable from a button
//     }
//     float speed = 1;
//     ObjectRef target;
//     bool opened = false;
//     void Open();
//   };
//   KAGE_REGISTER(Door)                         // in door.cpp, inside namespace kage
//
// A field's type decides how scene data writes it: numbers, true/false,
// strings, [x, y] or [x, y, z] points, colours as [r, g, b(, a)] from 0 to 1
// or "#rrggbb(aa)", layer masks as a list of layer names, objects and
// components as paths, templates by name, and lists of any of these.
// A facility with a type of its own (a sprite, a sound clip) adds a Codec
// specialisation beside the type.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

using Json = nlohmann::json;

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

// "a number", "the text \"abc\"": for error messages.
std::string describeJson(const Json& j);
std::string layerName(int layer);

template <class V, class Enable = void>
struct Codec;

template <>
struct Codec<int> {
  static void load(int& v, const Json& j, const LoadContext&);
  static Json save(int v) { return v; }
};
template <>
struct Codec<float> {
  static void load(float& v, const Json& j, const LoadContext&);
  static Json save(float v) { return v; }
};
template <>
struct Codec<double> {
  static void load(double& v, const Json& j, const LoadContext&);
  static Json save(double v) { return v; }
};
template <>
struct Codec<bool> {
  static void load(bool& v, const Json& j, const LoadContext&);
  static Json save(bool v) { return v; }
};
template <>
struct Codec<std::string> {
  static void load(std::string& v, const Json& j, const LoadContext&);
  static Json save(const std::string& v) { return v; }
};
template <>
struct Codec<Vec2> {
  static void load(Vec2& v, const Json& j, const LoadContext&);
  static Json save(Vec2 v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static void load(Vec3& v, const Json& j, const LoadContext&);
  static Json save(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Color> {
  static void load(Color& v, const Json& j, const LoadContext&);
  static Json save(Color v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct Codec<LayerMask> {
  static void load(LayerMask& v, const Json& j, const LoadContext&);
  static Json save(LayerMask v);
};
template <>
struct Codec<ObjectRef> {
  static void load(ObjectRef& v, const Json& j, const LoadContext&);
  static Json save(const ObjectRef& v);
};
template <>
struct Codec<TemplateRef> {
  static void load(TemplateRef& v, const Json& j, const LoadContext&);
  static Json save(const TemplateRef& v) { return v ? Json(v->name) : Json(nullptr); }
};

template <class T>
struct Codec<Ref<T>> {
  static void load(Ref<T>& v, const Json& j, const LoadContext& ctx) {
    if (j.is_null()) {
      v = Ref<T>();
      return;
    }
    if (!j.is_string()) throw FieldError("expected an object path, got " + describeJson(j));
    // The objects of a scene being built are not live yet: resolve through
    // the scene, not through a reference.
    Object* o = ctx.object(j.get<std::string>());
    if (!o) throw FieldError("no object " + j.dump() + " here");
    T* c = o->template get<T>();
    if (!c) {
      std::string type = "the component";
      if constexpr (requires { T::staticType(); }) type = componentTypeName(T::staticType());
      throw FieldError("object \"" + o->path() + "\" has no " + type);
    }
    v = Ref<T>(c);
  }
  static Json save(const Ref<T>& v) { return v ? Json(v->object().path()) : Json(nullptr); }

 private:
  static std::string componentTypeName(const ComponentType& t);
};

template <class V>
struct Codec<std::vector<V>> {
  static void load(std::vector<V>& v, const Json& j, const LoadContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list, got " + describeJson(j));
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<V>::load(v[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static Json save(const std::vector<V>& v) {
    Json out = Json::array();
    for (const auto& x : v) out.push_back(Codec<V>::save(x));
    return out;
  }
};

struct FieldInfo {
  std::string name;
  bool sceneData = true;  // false: shown in snapshots, refused in scene data
  std::function<void(Component&, const Json&, const LoadContext&)> load;
  std::function<Json(const Component&)> save;
};

struct OperationInfo {
  std::string name;
  bool takesArgument = false;
  // Calls the operation; the argument (null when it takes none) comes from
  // the button binding's data. Throws FieldError for a bad argument.
  std::function<void(Component&, const Json&, const LoadContext*)> call;
};

class ComponentType {
 public:
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;

  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OperationInfo* operation(std::string_view n) const {
    for (auto& o : operations)
      if (o.name == n) return &o;
    return nullptr;
  }
};

template <class T>
std::string Codec<Ref<T>>::componentTypeName(const ComponentType& t) {
  return t.name;
}

template <class T>
class Fields {
 public:
  explicit Fields(ComponentType& type) : type_(type) {}

  template <class V>
  Fields& field(std::string name, V T::*member) {
    return add<V>(std::move(name), member, true);
  }
  template <class V>
  Fields& state(std::string name, V T::*member) {
    return add<V>(std::move(name), member, false);
  }
  // An enumeration written in scene data by name.
  template <class V>
  Fields& field(std::string name, V T::*member, std::vector<std::pair<std::string, V>> names) {
    FieldInfo f;
    f.name = std::move(name);
    f.load = [member, names](Component& c, const Json& j, const LoadContext&) {
      if (j.is_string())
        for (auto& [n, v] : names)
          if (n == j.get<std::string>()) {
            static_cast<T&>(c).*member = v;
            return;
          }
      std::string allowed;
      for (auto& [n, v] : names) allowed += (allowed.empty() ? "\"" : ", \"") + n + "\"";
      throw FieldError("expected one of " + allowed + ", got " + describeJson(j));
    };
    f.save = [member, names](const Component& c) -> Json {
      for (auto& [n, v] : names)
        if (v == static_cast<const T&>(c).*member) return n;
      return nullptr;
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }
  // A value computed for snapshots only.
  Fields& state(std::string name, std::function<Json(const T&)> get) {
    FieldInfo f;
    f.name = std::move(name);
    f.sceneData = false;
    f.save = [get](const Component& c) { return get(static_cast<const T&>(c)); };
    type_.fields.push_back(std::move(f));
    return *this;
  }

  Fields& operation(std::string name, void (T::*fn)()) {
    OperationInfo o;
    o.name = std::move(name);
    o.call = [fn](Component& c, const Json&, const LoadContext*) { (static_cast<T&>(c).*fn)(); };
    type_.operations.push_back(std::move(o));
    return *this;
  }
  template <class A>
  Fields& operation(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    OperationInfo o;
    o.name = std::move(name);
    o.takesArgument = true;
    o.call = [fn](Component& c, const Json& j, const LoadContext* ctx) {
      Arg a{};
      if (!ctx) throw FieldError("no scene to read the argument in");
      Codec<Arg>::load(a, j, *ctx);
      (static_cast<T&>(c).*fn)(a);
    };
    type_.operations.push_back(std::move(o));
    return *this;
  }

 private:
  template <class V>
  Fields& add(std::string name, V T::*member, bool sceneData) {
    FieldInfo f;
    f.name = std::move(name);
    f.sceneData = sceneData;
    f.load = [member](Component& c, const Json& j, const LoadContext& ctx) {
      Codec<V>::load(static_cast<T&>(c).*member, j, ctx);
    };
    f.save = [member](const Component& c) -> Json { return Codec<V>::save(static_cast<const T&>(c).*member); };
    type_.fields.push_back(std::move(f));
    return *this;
  }
  ComponentType& type_;
};

// Every component type, by name.
class Registry {
 public:
  static const ComponentType* find(std::string_view name);
  static std::vector<const ComponentType*> all();

  template <class T>
  static const ComponentType& add(std::string name) {
    auto t = std::make_unique<ComponentType>();
    t->name = std::move(name);
    t->make = [] { return std::make_unique<T>(); };
    Fields<T> f(*t);
    T::describe(f);
    return insert(std::move(t));
  }

 private:
  static const ComponentType& insert(std::unique_ptr<ComponentType> type);
};

}  // namespace kage

#define KAGE_REGISTER(T)                                                        \
  const ::kage::ComponentType& T::staticType() {                                \
    static const ::kage::ComponentType& type = ::kage::Registry::add<T>(#T);    \
    return type;                                                                \
  }                                                                             \
  namespace {                                                                   \
  [[maybe_unused]] const bool kage_registered_##T = (T::staticType(), true);   \
  }
