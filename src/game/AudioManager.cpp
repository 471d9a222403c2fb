/*
 * Reads a table of named sounds from scene data, gives each entry its own audio source and plays
 * entries by name. Creation decides which copy is the registry and builds the sources; the first
 * frame then starts the theme and applies the saved sound setting. Playing a sound needs the
 * sources made at creation. Muting acts on the one global listener volume and leaves the entries'
 * own volumes alone.
 */
#include "game/AudioManager.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "game/KeptSingleton.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

constexpr const char* kRegistryObject = "AudioManager";
constexpr const char* kThemeSound = "Theme";
constexpr bool kAudioDefault = true;
constexpr float kMutedVolume = 0;
constexpr float kNormalVolume = 1;

// Reads an optional number. A missing key gives the fallback, and both limits are allowed values.
// A volume of 1.5 fails with "volume" must be from 0 to 1, to which the caller adds the sound's
// name.
float number(const Json& j, const char* key, float fallback, float min, float max, const LoadContext& ctx) {
  if (!j.contains(key)) return fallback;
  float v = 0;
  try {
    Codec<float>::load(v, j.at(key), ctx);
  } catch (const FieldError& e) {
    throw FieldError("\"" + std::string(key) + "\": " + e.what());
  }
  if (v < min || v > max) {
    char range[64];
    std::snprintf(range, sizeof range, " must be from %g to %g", static_cast<double>(min), static_cast<double>(max));
    throw FieldError("\"" + std::string(key) + "\"" + range);
  }
  return v;
}

}  // namespace

void Codec<Sound>::load(Sound& v, const Json& j, const LoadContext& ctx) {
  if (!j.is_object()) throw FieldError("expected a sound { \"name\", \"clip\", ... }, got " + describeJson(j));
  // Unknown keys are refused so that a misspelt one stops the load instead of quietly leaving a
  // default in place.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "clip" && it.key() != "volume" && it.key() != "pitch" && it.key() != "loop")
      throw FieldError("unknown key \"" + it.key() + "\" in a sound");
  if (!j.contains("name") || !j.at("name").is_string()) throw FieldError("a sound needs a \"name\" text");
  // Starting from a fresh Sound gives missing keys their defaults and drops any source the old
  // value held.
  v = Sound();
  v.name = j.at("name").get<std::string>();
  try {
    if (j.contains("clip")) Codec<const AudioClip*>::load(v.clip, j.at("clip"), ctx);
    if (j.contains("loop")) Codec<bool>::load(v.loop, j.at("loop"), ctx);
  } catch (const FieldError& e) {
    throw FieldError("sound \"" + v.name + "\": " + e.what());
  }
  try {
    v.volume = number(j, "volume", 1, 0, 1, ctx);
    v.pitch = number(j, "pitch", 1, AudioSource::kMinPitch, AudioSource::kMaxPitch, ctx);
  } catch (const FieldError& e) {
    throw FieldError("sound \"" + v.name + "\": " + e.what());
  }
}

// Writes just the five keys that load accepts; the source is left out because it is made anew at
// creation.
void Codec<Sound>::save(const Sound& v, Json& out) {
  out = [&]() -> Json {
  return {{"name", v.name},
          {"clip", toJson(v.clip)},
          {"volume", v.volume},
          {"pitch", v.pitch},
          {"loop", v.loop}};
}();
}

void AudioManager::describe(Fields<AudioManager>& f) {
  f.field("sounds", &AudioManager::sounds)
      .state("stateAudio", &AudioManager::stateAudio)
      .operation("Play", &AudioManager::Play)
      .operation("MuteSounds", &AudioManager::MuteSounds)
      .operation("NormalSounds", &AudioManager::NormalSounds);
}

AudioManager::~AudioManager() {
  if (registered()) instance = nullptr;
}

// A later copy hides at once (KeptSingleton.h), so that lookups by name or
// by type already find the registry that stays, though the copy exists
// until the end of the frame.
void AudioManager::onCreate() {
  // A rejected copy stops here, before it makes any sources.
  if (!keepFirstCopy(instance, *this)) return;
  for (Sound& s : sounds) {
    // The sources sit on the object that is kept across loads, so a playing sound outlives its
    // scene.
    auto& source = object().add<AudioSource>();
    source.setClip(s.clip);
    source.setVolume(s.volume);
    source.setPitch(s.pitch);
    source.setLoop(s.loop);
    s.source = &source;
  }
}

void AudioManager::onFirstFrame() {
  if (!registered()) return;
  stateAudio = SaveStore::loadBool(kAudioKey, kAudioDefault);
  // The theme starts even when sound is off: muting only lowers the listener volume, so
  // NormalSounds() can later bring it in without starting it again.
  Play(kThemeSound);
  Audio::setListenerVolume(stateAudio ? kNormalVolume : kMutedVolume);
}

void AudioManager::onRemove() {
  // The check keeps a rejected copy, which is removed too, from clearing the pointer to the
  // registry that stays.
  if (registered()) instance = nullptr;
}

AudioManager* AudioManager::onNamedObject(const Runtime& runtime) {
  Object* o = runtime.find(kRegistryObject);
  return o ? o->get<AudioManager>() : nullptr;
}

AudioManager* AudioManager::firstShown(const Runtime& runtime) { return runtime.findComponent<AudioManager>(); }

// The first match wins, so a later entry with the same name is never played. A match whose source
// is gone ends silently; the warning is for unknown names.
void AudioManager::Play(const std::string& name) {
  for (Sound& s : sounds)
    if (s.name == name) {
      if (AudioSource* source = s.source.get()) source->Play();
      return;
    }
  Log::warning("Sound: " + name + " not found!");
}

AudioManager* AudioManager::named(const Runtime& runtime) {
  Object* o = runtime.find(kObjectName);
  return o ? o->get<AudioManager>() : nullptr;
}

void AudioManager::MuteSounds() { Audio::setListenerVolume(kMutedVolume); }

void AudioManager::NormalSounds() { Audio::setListenerVolume(kNormalVolume); }

KAGE_REGISTER(AudioManager)

}  // namespace kage
