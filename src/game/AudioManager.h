// AudioManager: the one registry through which menu and game sounds are
// played by name. The first registry created in the game's life keeps its
// object across scene loads, so the theme it starts plays on from scene to
// scene; a registry brought in by a later scene removes itself at creation.
//
// Components reach it through one of its two lookups, on their first frame or
// when they play, and skip the sound when the scene has none:
//
//   if (AudioManager* a = AudioManager::onNamedObject(runtime())) a->Play("ReturnSound");
//   if (AudioManager* a = AudioManager::firstShown(runtime())) a->Play("SoundDeath");
//
// Its scene data is the table of named sounds:
//
//   { "type": "AudioManager",
//     "sounds": [ { "name": "Theme", "clip": "theme", "volume": 0.6,
//                   "pitch": 1, "loop": true }, ... ] }
#pragma once

#include <string>
#include <vector>

#include "audio/Audio.h"
#include "core/Component.h"
#include "core/Codec.h"
#include "core/Ref.h"

namespace kage {

class Runtime;

struct Sound {
  std::string name;  // compared exactly
  const AudioClip* clip = nullptr;
  float volume = 1;  // 0 to 1
  float pitch = 1;   // 0.1 to 3
  bool loop = false;
  // Made for the entry when the registry is created; not scene data.
  Ref<AudioSource> source;
};

template <>
struct Codec<Sound> {
  static void load(Sound& v, const Json& j, const LoadContext& ctx);
  static void save(const Sound& v, Json& out);
};

class AudioManager : public Component {
  KAGE_COMPONENT(AudioManager)

 public:
  static void describe(Fields<AudioManager>& f);
  ~AudioManager() override;

  // The registered registry, or nullptr.
  static inline AudioManager* instance = nullptr;
  static constexpr const char* kObjectName = "AudioManager";
  // The AudioManager part of the shown scene object named "AudioManager"
  // (how the menus, the shop and the HUD reach the registry), or nullptr.
  static AudioManager* named(const Runtime& runtime);

  // The registry of the shown scene object named "AudioManager", or nullptr.
  static AudioManager* onNamedObject(const Runtime& runtime);
  // The first shown registry in the scene, on whatever object, or nullptr.
  static AudioManager* firstShown(const Runtime& runtime);

  std::vector<Sound> sounds;
  // The saved sound-on flag as read on the first frame.
  bool stateAudio = false;

  // Starts the first entry named `name` from its beginning.
  void Play(const std::string& name);
  // The global listener volume to 0 / to 1; the saved flag is left alone.
  void MuteSounds();
  void NormalSounds();

  void onCreate() override;
  void onFirstFrame() override;
  void onRemove() override;

 private:
  bool registered() const { return instance == this; }
};

}  // namespace kage
