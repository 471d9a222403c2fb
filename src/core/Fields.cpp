/*
 * Turns scene-data JSON into typed field values and back, and holds the table of component types.
 * A field's loader reaches a Codec load here, which checks the kind of the JSON value, resolves
 * layer, object and template names through the LoadContext, and throws a FieldError that quotes
 * what it got; the save functions go the other way for snapshots. The types themselves sit in one
 * map shared by the Registry functions: KAGE_REGISTER fills it through Registry::add and insert,
 * and find and all read it.
 */
#include "core/Fields.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "core/DataFile.h"
#include "core/Runtime.h"

namespace kage {

// Ends the "expected ..., got ..." messages. Texts and numbers go through quoteJson, which cuts
// long ones, while lists and objects are named by kind alone, so a large value cannot flood the
// message.
std::string describeJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: return "the text " + quoteJson(j);
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + quoteJson(j);
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
  }
}

// With no current Runtime to ask, the layer's number stands in for its name.
std::string layerName(int layer) {
  if (Runtime* rt = Runtime::currentOrNull()) return rt->layerName(layer);
  return std::to_string(layer);
}

void Codec<int>::load(int& v, const Json& j, const LoadContext&) {
  if (j.is_number_integer()) {
    auto x = j.get<long long>();
    if (x >= INT32_MIN && x <= INT32_MAX) {
      v = static_cast<int>(x);
      return;
    }
  }
  // JSON written as 3.0 or 1e3 arrives as floating point and is taken when it is whole: 3.0 gives
  // 3, but 2.5 has floor 2 and is refused. The range test must come before the cast, because
  // casting a double that does not fit an int is undefined.
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) {
      v = static_cast<int>(d);
      return;
    }
  }
  throw FieldError("expected a whole number, got " + describeJson(j));
}

namespace {

// Six significant digits at most, so 0.25 stays "0.25"; even the longest result, such as
// -1.79769e+308, fits the buffer.
std::string formatNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// A number that fits a float: JSON has no infinities, but 1e39 would
// become one.
float asFloat(const Json& j) {
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
    throw FieldError("the number " + quoteJson(j) + " is too large");
  return static_cast<float>(d);
}

}  // namespace

void Codec<float>::load(float& v, const Json& j, const LoadContext&) {
  if (!j.is_number()) throw FieldError("expected a number, got " + describeJson(j));
  v = asFloat(j);
}

void Codec<double>::load(double& v, const Json& j, const LoadContext&) {
  if (!j.is_number()) throw FieldError("expected a number, got " + describeJson(j));
  v = j.get<double>();
  if (!std::isfinite(v)) throw FieldError("the number " + quoteJson(j) + " is too large");
}

void Codec<bool>::load(bool& v, const Json& j, const LoadContext&) {
  if (!j.is_boolean()) throw FieldError("expected true or false, got " + describeJson(j));
  v = j.get<bool>();
}

void Codec<std::string>::load(std::string& v, const Json& j, const LoadContext&) {
  if (!j.is_string()) throw FieldError("expected a text, got " + describeJson(j));
  v = j.get<std::string>();
}

namespace {

// Callers index the list straight after this check, so it must confirm both the length and that
// each item is a number.
bool numbers(const Json& j, std::size_t min, std::size_t max) {
  if (!j.is_array() || j.size() < min || j.size() > max) return false;
  for (auto& x : j)
    if (!x.is_number()) return false;
  return true;
}

// Two hex digits from position `at`, scaled to 0..1: "ff" gives 1 and "80" gives 128 / 255, about
// 0.502. The caller checks the digits first, since std::stoi would throw its own exception rather
// than a FieldError.
float hexByte(const std::string& s, std::size_t at) {
  return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
}

}  // namespace

void Codec<Vec2>::load(Vec2& v, const Json& j, const LoadContext&) {
  if (!numbers(j, 2, 2)) throw FieldError("expected a point [x, y], got " + describeJson(j));
  v = {asFloat(j[0]), asFloat(j[1])};
}

void Codec<Vec3>::load(Vec3& v, const Json& j, const LoadContext&) {
  if (!numbers(j, 2, 3)) throw FieldError("expected a point [x, y] or [x, y, z], got " + describeJson(j));
  v = {asFloat(j[0]), asFloat(j[1]), j.size() > 2 ? asFloat(j[2]) : 0.0f};
}

void Codec<Color>::load(Color& v, const Json& j, const LoadContext&) {
  if (numbers(j, 3, 4)) {
    v = {asFloat(j[0]), asFloat(j[1]), asFloat(j[2]), j.size() > 3 ? asFloat(j[3]) : 1.0f};
    return;
  }
  if (j.is_string()) {
    const auto s = j.get<std::string>();
    // Seven characters are '#' and three bytes, nine add alpha. The digit search starts at 1 to
    // pass over the '#'. "#ff8000" gives about (1, 0.502, 0) with alpha 1.
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
               s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (hex) {
      v = {hexByte(s, 1), hexByte(s, 3), hexByte(s, 5), s.size() == 9 ? hexByte(s, 7) : 1.0f};
      return;
    }
  }
  throw FieldError("expected a colour [r, g, b, a] or \"#rrggbb\", got " + describeJson(j));
}

void Codec<LayerMask>::load(LayerMask& v, const Json& j, const LoadContext& ctx) {
  if (j.is_number_integer()) {
    // Bits as a number: refused, not cut, when they do not fit 32 bits.
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= UINT32_MAX
                                             : j.get<long long>() >= 0 && j.get<long long>() <= UINT32_MAX;
    if (!fits) throw FieldError("expected a layer mask of 32 bits, got " + describeJson(j));
    v.bits = static_cast<std::uint32_t>(j.get<std::uint64_t>());
    return;
  }
  if (!j.is_array()) throw FieldError("expected a list of layer names, got " + describeJson(j));
  // Cleared first because names are OR-ed in below and the field may already hold a default. An
  // empty list therefore means no layers, and a repeated name changes nothing.
  v.bits = 0;
  for (auto& x : j) {
    if (!x.is_string()) throw FieldError("expected a layer name, got " + describeJson(x));
    int layer = ctx.layerNamed(x.get<std::string>());
    if (layer < 0) throw FieldError("no layer named " + quoteJson(x) + " in layers.json");
    v.bits |= 1u << layer;
  }
}

// Writes names even when the mask was loaded as a number: 5, bits 0 and 2, comes out as the names
// of layers 0 and 2.
void Codec<LayerMask>::save(const LayerMask& v, Json& out) {
  out = Json::array();
  for (int i = 0; i < 32; ++i)
    if (v.has(i)) out.push_back(layerName(i));
}

void Codec<ObjectRef>::load(ObjectRef& v, const Json& j, const LoadContext& ctx) {
  v = ObjectRef(codec::loadObject(j, ctx));
}

void Codec<ObjectRef>::save(const ObjectRef& v, Json& out) { codec::saveObject(v.get(), out); }

void Codec<TemplateRef>::load(TemplateRef& v, const Json& j, const LoadContext& ctx) {
  if (j.is_null()) {
    v = TemplateRef();
    return;
  }
  if (!j.is_string()) throw FieldError("expected a template name, got " + describeJson(j));
  const Template* t = ctx.templateNamed(j.get<std::string>());
  if (!t) throw FieldError("no template " + quoteJson(j) + " in templates/");
  v = TemplateRef(t);
}

void Codec<int>::save(const int& v, Json& out) { out = v; }
// JSON holds doubles, so the float is widened exactly and 0.1f shows in a dump as
// 0.10000000149011612.
void Codec<float>::save(const float& v, Json& out) { out = v; }
void Codec<double>::save(const double& v, Json& out) { out = v; }
void Codec<bool>::save(const bool& v, Json& out) { out = v; }
void Codec<std::string>::save(const std::string& v, Json& out) { out = v; }
void Codec<Vec2>::save(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }
void Codec<Vec3>::save(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }
void Codec<Color>::save(const Color& v, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }
void Codec<TemplateRef>::save(const TemplateRef& v, Json& out) { out = v ? Json(v->name) : Json(nullptr); }
void Codec<Json>::load(Json& v, const Json& j, const LoadContext&) { v = j; }
void Codec<Json>::save(const Json& v, Json& out) { out = v; }

// Uses only the saver, so it also works for computed values, whose loader is empty.
Json FieldInfo::save(const Component& c) const {
  Json out;
  saver(c, out);
  return out;
}

namespace codec {

// A null result means the data said null; a path that finds nothing throws instead.
Object* loadObject(const Json& j, const LoadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw FieldError("expected an object path, got " + describeJson(j));
  Object* o = ctx.object(j.get<std::string>());
  if (!o) throw FieldError("no object " + quoteJson(j) + " here");
  return o;
}

void missingComponent(const Object& o, const std::string& type) {
  throw FieldError("object \"" + o.path() + "\" has no " + type);
}

void saveObject(const Object* o, Json& out) { out = o ? Json(o->path()) : Json(nullptr); }

std::size_t listSize(const Json& j) {
  if (!j.is_array()) throw FieldError("expected a list, got " + describeJson(j));
  return j.size();
}

// No check here: `j` must have passed listSize and `i` must be below the size it returned.
const Json& listItem(const Json& j, std::size_t i) { return j[i]; }

// Needed even when no item follows, so that an empty list is written as [] and not as null.
void startList(Json& out) { out = Json::array(); }

// The reference is good only until the next append, which may move the items.
Json& appendItem(Json& out) {
  out.push_back(nullptr);
  return out.back();
}

// Returns an index because Fields::field keeps the enumeration's values in a second list of the
// same order. If a name is listed twice, the first one wins.
std::size_t loadName(const Json& j, const std::vector<std::string>& names) {
  if (j.is_string())
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == j.get<std::string>()) return i;
  std::string allowed;
  for (auto& n : names) allowed += (allowed.empty() ? "\"" : ", \"") + n + "\"";
  throw FieldError("expected one of " + allowed + ", got " + describeJson(j));
}

void saveName(const std::string* name, Json& out) { out = name ? Json(*name) : Json(nullptr); }

std::string componentTypeName(const ComponentType& type) { return type.name; }

// Both ends are allowed. The test is written as "inside", so a NaN, which fails every comparison,
// is refused.
void checkRange(double v, const Range& range) {
  if (v >= range.min && v <= range.max) return;
  throw FieldError("the number " + formatNumber(v) + " is outside the field's range, from " +
                   formatNumber(range.min) + " to " + formatNumber(range.max));
}

void checkRange(const Vec2& v, const Range& range) {
  checkRange(static_cast<double>(v.x), range);
  checkRange(static_cast<double>(v.y), range);
}

// Each coordinate is checked by itself, not the length. A z left out of the data was loaded as 0
// and is checked too, so with a range of 1 to 5 the point [2, 3] is refused.
void checkRange(const Vec3& v, const Range& range) {
  checkRange(static_cast<double>(v.x), range);
  checkRange(static_cast<double>(v.y), range);
  checkRange(static_cast<double>(v.z), range);
}

}  // namespace codec

namespace {

// A static inside a function is built on first use. Registration runs while the globals of the
// various .cpp files are initialised, in no fixed order between them, so a plain global map might
// not exist yet. std::less<> lets find look up a string_view without making a string.
std::map<std::string, std::unique_ptr<ComponentType>, std::less<>>& types() {
  static std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> t;
  return t;
}

}  // namespace

const ComponentType* Registry::find(std::string_view name) {
  auto it = types().find(name);
  return it == types().end() ? nullptr : it->second.get();
}

// In name order, as the map keeps them.
std::vector<const ComponentType*> Registry::all() {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : types()) out.push_back(t.get());
  return out;
}

// The first type registered under a name stays; a later one is dropped and the caller gets the
// first. The returned reference outlasts later insertions, because the map holds pointers and the
// types themselves do not move; staticType() relies on this.
const ComponentType& Registry::insert(std::unique_ptr<ComponentType> type) {
  auto& slot = types()[type->name];
  if (!slot) slot = std::move(type);
  return *slot;
}

}  // namespace kage
