// Field tables: how a component's scene data is read and how it shows in
// snapshots, written once per component.
//
//   class Door : public Component {
//     KAGE_COMPONENT(Door)
//    public:
//     static void describe(Fields<Door>& f) {
//       f.field("speed", &Door::speed, fit::kSpeed)  // scene data within a range, and dumped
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
// Numbers, points and lists of them may name the range they must lie in
// (Codec.h: Range and the common spans in fit::); scene data outside it is
// refused with an error naming the field.
//
// A field's type decides how scene data writes it: numbers, true/false,
// strings, [x, y] or [x, y, z] points, colours as [r, g, b(, a)] from 0 to 1
// or "#rrggbb(aa)", layer masks as a list of layer names, objects and
// components as paths, templates by name, and lists of any of these.
// A facility with a type of its own (a sprite, a sound clip) declares a
// Codec specialisation beside the type (Codec.h).
//
// Only the .cpp that defines describe() includes this header; a component's
// header needs nothing of it (Component.h declares Fields).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Codec.h"
#include "core/Component.h"

namespace kage {

struct FieldInfo {
  std::string name;
  bool sceneData = true;  // false: shown in snapshots, refused in scene data

  void load(Component& c, const Json& j, const LoadContext& ctx) const { loader(c, j, ctx); }
  Json save(const Component& c) const;

  std::function<void(Component&, const Json&, const LoadContext&)> loader;  // empty for computed values
  std::function<void(const Component&, Json&)> saver;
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
  // Whether the type has a per-frame or a fixed-step hook other than
  // Component's empty one: the frame loop calls only those.
  bool framed = true;
  bool fixed = true;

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
class Fields {
 public:
  explicit Fields(ComponentType& type) : type_(type) {}

  template <class V>
  Fields& field(std::string name, V T::*member) {
    return add<V>(std::move(name), member, true);
  }
  // A number, a point or a list of them that must lie within `range`.
  template <class V>
  Fields& field(std::string name, V T::*member, Range range) {
    add<V>(std::move(name), member, true);
    type_.fields.back().loader = [member, range](Component& c, const Json& j, const LoadContext& ctx) {
      V v{};
      Codec<V>::load(v, j, ctx);
      checkRange(v, range);
      static_cast<T&>(c).*member = std::move(v);
    };
    return *this;
  }
  template <class V>
  Fields& state(std::string name, V T::*member) {
    return add<V>(std::move(name), member, false);
  }
  // An enumeration written in scene data by name.
  template <class V>
  Fields& field(std::string name, V T::*member, std::vector<std::pair<std::string, V>> names) {
    std::vector<std::string> spelled;
    std::vector<V> values;
    for (auto& [n, v] : names) {
      spelled.push_back(n);
      values.push_back(v);
    }
    FieldInfo f;
    f.name = std::move(name);
    f.loader = [member, spelled, values](Component& c, const Json& j, const LoadContext&) {
      static_cast<T&>(c).*member = values[codec::loadName(j, spelled)];
    };
    f.saver = [member, spelled, values](const Component& c, Json& out) {
      for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == static_cast<const T&>(c).*member) return codec::saveName(&spelled[i], out);
      codec::saveName(nullptr, out);
    };
    type_.fields.push_back(std::move(f));
    return *this;
  }
  // A value computed for snapshots only: `get` returns any type with a
  // codec (Json itself for a shape of its own).
  template <class Get>
    requires(!std::is_member_pointer_v<Get> && std::is_invocable_v<Get, const T&>)
  Fields& state(std::string name, Get get) {
    using V = std::remove_cvref_t<std::invoke_result_t<Get, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.sceneData = false;
    f.saver = [get](const Component& c, Json& out) { Codec<V>::save(get(static_cast<const T&>(c)), out); };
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
    f.loader = [member](Component& c, const Json& j, const LoadContext& ctx) {
      Codec<V>::load(static_cast<T&>(c).*member, j, ctx);
    };
    f.saver = [member](const Component& c, Json& out) { Codec<V>::save(static_cast<const T&>(c).*member, out); };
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
    t->framed = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
    t->fixed = !std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()>;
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
