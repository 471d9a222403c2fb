// Layer audio/: the OpenAL Soft device, clips, sources and synthesis.
// Uses core/ only (sounds are heard from core/View.h's main view).
//
// Audio: clips, sources, one-shots and the listener, on OpenAL Soft.
//
//   Audio::start(Audio::Mode::Device);             // once, at start-up
//   const AudioClip* jump = Audio::clip("jump1");  // assets/sounds/jump1.json
//   source.setClip(jump);                          // an AudioSource component
//   source.Play();                                 // from the start
//   source.PlayOneShot(jump, 0.25f);               // overlaps what it plays
//   Audio::playAt(coin, position, 0.5f, 1.12f);    // outlives its object
//   Audio::setListenerVolume(0);                   // global mute
//
// Clips are 16-bit mono at 44100 Hz, made once per name and kept for the
// life of the process: synthesised from assets/sounds/NAME.json (Synth.h),
// or read from assets/sounds/NAME.wav. Scene data writes a clip field as the
// clip's name ("jump1"); a name with no file is an error of the scene data.
//
// Modes, chosen at start():
//   Device    the sound card. When there is none, one warning is logged and
//             the facility runs Silent.
//   Loopback  OpenAL mixes into memory when render() asks it to: headless
//             runs and tests hear exactly what a player would, with no card.
//   Silent    no OpenAL at all. Before start() and after stop() the facility
//             is Silent too.
// Device and Loopback outputs run through OpenAL Soft's output limiter
// unless start() is told otherwise.
// In every mode every call works, and every sound played is recorded in
// Runtime::current().soundsPlayed() (clip, object, volume, frame, time)
// when that runtime keeps the record (Runtime::Options::recordSounds).
//
// Sources are not positional (they play at the listener). playAt() places
// its sound where it is seen: panned by its place relative to the main
// camera at the moment it starts, with no fall-off with distance, since all
// of this game's sounds happen on screen.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Codec.h"
#include "core/Math.h"

namespace kage {

class AudioClip {
 public:
  AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate);
  // A clip whose `length` samples are still being made on another thread.
  AudioClip(std::string name, std::size_t length, int sampleRate, std::future<std::vector<std::int16_t>> pending);
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  // Whether the samples are made; never waits.
  bool ready() const;
  // The samples; waits for them when they are still being made.
  const std::vector<std::int16_t>& samples() const;
  int sampleRate() const { return sampleRate_; }
  // Seconds at pitch 1, known before the samples are.
  double duration() const { return static_cast<double>(length_) / sampleRate_; }

 private:
  friend class Audio;
  void take() const;
  std::string name_;
  mutable std::vector<std::int16_t> samples_;
  std::size_t length_;
  int sampleRate_;
  mutable std::future<std::vector<std::int16_t>> pending_;
  // The OpenAL buffer, made on first play for the device of `generation_`.
  mutable unsigned buffer_ = 0;
  mutable unsigned generation_ = 0;
};

// A clip that cannot be made: no file for the name, or a file that is bad.
struct ClipError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Audio {
 public:
  enum class Mode { Silent, Device, Loopback };
  static constexpr int kSampleRate = 44100;

  // The output limiter: on, a pile-up of sounds past full scale is held
  // under it instead of clipping (at the cost of a millisecond of
  // look-ahead); off, the output is the plain sum of the voices, sample for
  // sample, for tests of the mixing itself.
  enum class Limiter { On, Off };

  // Opens the output for the mode and returns the mode obtained (Silent when
  // the device or the loopback cannot be opened). Stops what ran before.
  static Mode start(Mode mode, Limiter limiter = Limiter::On);
  // Stops every sound, closes the output and resets the listener; clips
  // stay loaded. start() may follow again.
  static void stop();
  static Mode mode();

  // The clip of that name from the current runtime's assets, or nullptr
  // (with an error logged) when it cannot be made.
  static const AudioClip* clip(std::string_view name);
  // The same from a given assets directory; throws ClipError.
  static const AudioClip& clip(std::string_view name, const std::filesystem::path& assets);
  // Waits for the clips still being made on other threads, so that a run
  // that ends early still leaves them in the clip cache for the next start.
  static void finishClips();
  // A clip made in code, kept under its name (which must be new); for tools
  // and tests.
  static const AudioClip& addClip(std::string name, std::vector<std::int16_t> samples, int sampleRate = kSampleRate);

  // A one-shot at a world position, belonging to no object: it plays to its
  // end whatever happens to the object that asked for it. The pitch is kept
  // within AudioSource's range.
  static void playAt(const AudioClip* clip, Vec3 position, float volume = 1, float pitch = 1);

  // The global listener volume, from 0 (mute) to 1.
  static void setListenerVolume(float volume);
  static float listenerVolume();

  // Loopback: mixes the next `frames` samples (mono, -1 to 1) and returns
  // them. Other modes return silence. In every mode the facility's clock
  // moves on by frames / kSampleRate seconds.
  static std::vector<float> render(int frames);
  // Lets `seconds` of sound go by with nobody listening: a headless run
  // calls this once per frame so that sounds end as they would on a device.
  static void advance(double seconds);

 private:
  friend class AudioSource;
  static void stopOneShotsOf(const class AudioSource* owner);
  static void closeOutput();
  static unsigned bufferOf(const AudioClip& clip);
  static void record(const AudioClip& clip, const Object* object, float volume);
};

// A playback source on an object: one clip at a time with its volume, pitch
// and loop flag, plus one-shots that overlap it. It plays on while its
// object is hidden, and falls silent, one-shots and all, when the object is
// removed.
class AudioSource : public Component {
  KAGE_COMPONENT(AudioSource)

 public:
  static constexpr float kMinPitch = 0.1f;
  static constexpr float kMaxPitch = 3.0f;

  static void describe(Fields<AudioSource>& f);
  AudioSource();
  ~AudioSource() override;

  const AudioClip* clip() const { return clip_; }
  void setClip(const AudioClip* clip);
  float volume() const { return volume_; }
  void setVolume(float volume);  // kept within 0 to 1
  float pitch() const { return pitch_; }
  void setPitch(float pitch);  // kept within kMinPitch to kMaxPitch
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool playOnAwake() const { return playOnAwake_; }

  // Plays the clip from its start; a source already playing starts over.
  void Play();
  // Stops the clip and this source's one-shots.
  void Stop();
  // The clip (not a one-shot) is playing.
  bool isPlaying() const;
  // Plays a clip once, over whatever the source plays, at the source's
  // volume times `volumeScale` and at its pitch.
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1);

  void onCreate() override;
  void onFrame() override;
  void onRemove() override;

 private:
  void start();
  friend class Audio;
  void apply();
  void release();
  bool hasVoice() const;

  const AudioClip* clip_ = nullptr;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = false;

  unsigned source_ = 0;      // OpenAL source, made on first play
  unsigned generation_ = 0;  // the output `source_` belongs to
  // Silent mode keeps time itself, so that isPlaying() still ends.
  bool silentPlaying_ = false;
  double silentStart_ = 0;
  // Played before its clip was made: it starts when the clip is ready.
  bool waitingForClip_ = false;
};

// Scene data writes a clip as its name; null for none.
template <>
struct Codec<const AudioClip*> {
  static void load(const AudioClip*& v, const Json& j, const LoadContext& ctx);
  static void save(const AudioClip* const& v, Json& out);
};

}  // namespace kage
