/*
 * Gathers the state of a running game into one JSON value and writes such values to a file.
 * snapshot() calls the helpers, which walk from objects to components to fields and add input,
 * log, sounds and the data directory's files. A field or file that cannot be read becomes null and
 * the rest is kept. JSON text has to be UTF-8, so file contents are tested first and other bytes
 * go out as base64.
 */
#include "app/Dump.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Input.h"
#include "core/Log.h"
#include "physics/Physics.h"
#include "core/Runtime.h"

namespace kage {
namespace {

DumpJson point(Vec3 p) { return DumpJson::array({p.x, p.y, p.z}); }

// A field without a saver is left out, while one whose saver throws appears as null, so a reader
// of the dump can tell the two apart.
DumpJson componentSnapshot(const Component& c) {
  DumpJson fields = DumpJson::object();
  for (const FieldInfo& f : c.type().fields) {
    if (!f.saver) continue;
    try {
      fields[f.name] = DumpJson(f.save(c));
    } catch (const std::exception&) {
      // A field that cannot be shown must not stop the snapshot.
      fields[f.name] = nullptr;
    }
  }
  return {{"type", c.type().name}, {"fields", std::move(fields)}};
}

// What the input phase of the last frame latched.
DumpJson inputSnapshot(Runtime& runtime) {
  DumpJson keys = DumpJson::array();
  for (std::size_t i = 0; i < static_cast<std::size_t>(Key::Count); ++i)
    if (runtime.input().keyHeld(static_cast<Key>(i))) keys.push_back(keyName(static_cast<Key>(i)));
  // Only buttons that some on-screen control carries can appear. Several controls may share one
  // button name, which is then listed once, at its first place in object order.
  std::vector<std::string> buttons;
  for (auto& o : runtime.objects())
    for (auto* c : o->getAll<OnScreenControl>())
      if (!c->button.empty() && runtime.input().buttonHeld(c->button) &&
          std::find(buttons.begin(), buttons.end(), c->button) == buttons.end())
        buttons.push_back(c->button);
  return {{"keysHeld", std::move(keys)}, {"buttonsHeld", buttons}};
}

DumpJson logSnapshot() {
  DumpJson out = DumpJson::array();
  for (const LogLine& l : Log::lines()) out.push_back({{"level", toString(l.level)}, {"text", l.text}, {"frame", l.frame}});
  return out;
}

DumpJson soundsSnapshot(Runtime& runtime) {
  DumpJson out = DumpJson::array();
  for (const PlayedSound& s : runtime.soundsPlayed())
    out.push_back({{"clip", s.clip}, {"object", s.object}, {"volume", s.volume}, {"frame", s.frame}, {"time", s.time}});
  return out;
}

// The length of the UTF-8 sequence that starts with `lead`, or 0 when no
// sequence may start with it.
int sequenceLength(unsigned char lead) {
  // Bytes 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 would start overlong forms, and
  // 0xF5 and above would pass U+10FFFF; these fall through to 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    int n = sequenceLength(lead);
    // The size test comes before the loop below, so text cut off in mid-sequence is invalid and is
    // not read past its end.
    if (n == 0 || i + static_cast<std::size_t>(n) > bytes.size()) return false;
    for (int k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    // Each byte can look right alone and still be wrong in company: E0 80 80 passes the loop but
    // spells U+0000 in three bytes.
    if (n >= 3) {
      auto second = static_cast<unsigned char>(bytes[i + 1]);
      if (lead == 0xE0 && second < 0xA0) return false;  // overlong
      if (lead == 0xED && second > 0x9F) return false;  // surrogate
      if (lead == 0xF0 && second < 0x90) return false;  // overlong
      if (lead == 0xF4 && second > 0x8F) return false;  // above U+10FFFF
    }
    i += static_cast<std::size_t>(n);
  }
  return true;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E, which
// gives 19, 22, 5, 46 and so "TWFu". The casts to unsigned char keep bytes from 0x80 up from
// turning negative.
std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                      static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  // One or two bytes left over still make four characters: "M" becomes "TQ==" and "Ma" becomes
  // "TWE=".
  if (rest > 0) {
    std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

DumpJson objectSnapshot(const Object& o) {
  DumpJson j = {
      {"name", o.name()},
      {"path", o.path()},
      {"tag", o.tag()},
      {"layer", o.runtime().layerName(o.layer())},
      {"active", o.activeSelf()},
      {"shown", o.active()},
      {"position", point(o.position())},
      {"rotation", o.rotation()},
  };
  if (const Body* body = o.get<Body>()) {
    Vec2 v = body->velocity();
    j["velocity"] = DumpJson::array({v.x, v.y});
  }
  DumpJson components = DumpJson::array();
  for (auto& c : o.components()) components.push_back(componentSnapshot(*c));
  j["components"] = std::move(components);
  return j;
}

DumpJson filesSnapshot(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  DumpJson out = DumpJson::object();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  // An error while walking ends the loop and keeps the files found so far, as the error_code forms
  // report it without throwing.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().lexically_relative(dir).generic_string();
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) {
      out[name] = nullptr;  // unreadable
      continue;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The JSON type tells a reader which case applies: a string is the text itself, an object
    // holds base64, null is an unreadable file.
    if (isValidUtf8(bytes))
      out[name] = bytes;
    else
      out[name] = {{"base64", base64(bytes)}};
  }
  return out;
}

DumpJson snapshot(Runtime& runtime, std::string_view label) {
  DumpJson objects = DumpJson::array();
  for (auto& o : runtime.objects())
    if (!o->removed()) objects.push_back(objectSnapshot(*o));
  return {
      {"label", std::string(label)},
      {"frame", runtime.time().frame()},
      {"time", runtime.time().now()},
      {"scene", runtime.sceneName()},
      {"timeScale", runtime.time().scale()},
      {"input", inputSnapshot(runtime)},
      {"objects", std::move(objects)},
      {"log", logSnapshot()},
      {"sounds", soundsSnapshot(runtime)},
      {"files", filesSnapshot(runtime.options().dataDir)},
  };
}

// Returns false when the file cannot be opened, written or closed. The error pointer may be null,
// and its text is left alone on success.
bool writeDumpFile(const std::filesystem::path& file, const DumpJson& dumps, std::string* error) {
  // Names and log lines are the game's own text; a stray byte in one of them
  // must not cost the whole dump.
  std::string text = DumpJson{{"dumps", dumps}}.dump(2, ' ', false, DumpJson::error_handler_t::replace);
  text += '\n';
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a full disk may show only here; the stream is therefore tested
  // once more afterwards.
  if (out) out.close();
  if (!out) {
    if (error) *error = "cannot write the dump to " + file.string();
    return false;
  }
  return true;
}

}  // namespace kage
