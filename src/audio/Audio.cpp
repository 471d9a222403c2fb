#include "audio/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
// ALC_SOFT_output_limiter's attribute, for headers without the extension.
#ifndef ALC_OUTPUT_LIMITER_SOFT
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
#endif
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <nlohmann/json.hpp>

#include "core/DataFile.h"
#include "core/Fields.h"
#include "core/View.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "audio/ClipCache.h"
#include "audio/Loopback.h"
#include "audio/Synth.h"

namespace kage {
namespace {

// One-shots (on sources and free-standing) share this many OpenAL sources;
// when all are busy the oldest sound gives way.
constexpr int kOneShotVoices = 32;
// A WAV clip larger than this is not one of ours.
constexpr std::size_t kMaxWavBytes = std::size_t{64} << 20;
// How far in front of the scene the listener stands, in world units. It
// sets how strongly playAt pans: a sound ten units to the side of the camera
// (a little past the edge of the screen) comes from 45° off centre.
constexpr float kListenerDepth = 10;
// advance() mixes a loopback device this many frames at a time.
constexpr int kAdvanceChunk = 1024;
// The mix's headroom is in the data: every clip is made with its peak under
// full scale and the scenes' volumes leave room for a pile-up. Past that,
// OpenAL Soft's output limiter, asked for on every output (the sound card
// and the loopback alike), holds the rare pile-up that would still go past
// full scale instead of letting it clip.

struct Voice {
  ALuint source = 0;
  const AudioSource* owner = nullptr;  // nullptr: free-standing
  std::uint64_t order = 0;             // when it started; the oldest is reused first
};

struct State {
  Audio::Mode mode = Audio::Mode::Silent;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  Loopback::Render renderSamples = nullptr;
  int loopbackChannels = 1;
  unsigned generation = 0;  // of the output now open; 0 while Silent
  unsigned lastGeneration = 0;
  float listenerVolume = 1;
  double clock = 0;              // seconds of sound mixed or let go by
  double advanceRemainder = 0;   // frames owed to the loopback, below one
  std::vector<Voice> voices;
  std::uint64_t nextOrder = 1;
  // Clips by "<assets dir>\n<name>"; those made in code by "\n<name>".
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
  std::vector<AudioSource*> sources;
  std::vector<float> scratch;
};

// Never destroyed: sources in objects that outlive main() may still ask.
State& state() {
  static State& s = *new State;
  return s;
}

bool open() { return state().generation != 0; }

float clampVolume(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }

bool plainName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::vector<std::int16_t> readWav(const std::filesystem::path& file) {
  SDL_AudioSpec spec;
  Uint8* data = nullptr;
  Uint32 length = 0;
  // Read through our own reader: a FIFO or a device under the name is
  // refused rather than waited on.
  std::string wav;
  try {
    wav = readRegularFile(file, kMaxWavBytes).value_or(std::string());
  } catch (const DataError& e) {
    throw ClipError(file.string() + ": " + e.what());
  }
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) throw ClipError(file.string() + ": " + SDL_GetError());
  SDL_AudioCVT cvt;
  int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, Audio::kSampleRate);
  if (built < 0) {
    SDL_FreeWAV(data);
    throw ClipError(file.string() + ": " + SDL_GetError());
  }
  std::vector<Uint8> buffer(static_cast<std::size_t>(length) * std::max(1, cvt.len_mult));
  std::memcpy(buffer.data(), data, length);
  SDL_FreeWAV(data);
  std::size_t bytes = length;
  if (built > 0) {
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) < 0) throw ClipError(file.string() + ": " + SDL_GetError());
    bytes = static_cast<std::size_t>(cvt.len_cvt);
  }
  std::vector<std::int16_t> samples(bytes / 2);
  std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
  return samples;
}

// A synthesised clip: kept from an earlier run when the clip cache has it
// (ClipCache.h), else made and kept. Music, the long kind, is made on a
// thread of its own so that nobody waits for it; its parameters are checked
// here all the same, so a bad file is an error at once.
std::unique_ptr<AudioClip> synthesise(std::string_view name, const std::filesystem::path& params) {
  nlohmann::json j;
  std::string bytes;
  try {
    j = readJsonData(params);
    // The key is of the file's bytes, as read.
    bytes = readRegularFile(params, kMaxSceneFileBytes).value_or(std::string());
  } catch (const DataError& e) {
    throw ClipError(e.what());
  }
  const std::uint64_t key = ClipCache::key(bytes, Audio::kSampleRate);
  if (auto kept = ClipCache::load(name, key))
    return std::make_unique<AudioClip>(std::string(name), std::move(*kept), Audio::kSampleRate);
  try {
    if (Synth::isMusic(j)) {
      const std::size_t length = Synth::length(j, Audio::kSampleRate);
      if (length == 0) throw ClipError("the sound clip \"" + std::string(name) + "\" has no samples");
      auto make = [j, clip = std::string(name), key, length] {
        std::vector<std::int16_t> samples;
        try {
          samples = Synth::render(j, Audio::kSampleRate);
        } catch (const SynthError&) {
          // Checked above; silence rather than a crash if it ever differs.
        }
        samples.resize(length);
        ClipCache::store(clip, key, samples);
        return samples;
      };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
      // The browser build has no threads: made here, at once.
      return std::make_unique<AudioClip>(std::string(name), make(), Audio::kSampleRate);
#else
      try {
        return std::make_unique<AudioClip>(std::string(name), length, Audio::kSampleRate,
                                           std::async(std::launch::async, make));
      } catch (const std::system_error&) {
        // No thread to be had: made here, at once.
        return std::make_unique<AudioClip>(std::string(name), make(), Audio::kSampleRate);
      }
#endif
    }
    auto samples = Synth::render(j, Audio::kSampleRate);
    ClipCache::store(name, key, samples);
    return std::make_unique<AudioClip>(std::string(name), std::move(samples), Audio::kSampleRate);
  } catch (const SynthError& e) {
    throw ClipError(params.string() + ": " + e.what());
  }
}

std::unique_ptr<AudioClip> loadClip(std::string_view name, const std::filesystem::path& assets) {
  if (!plainName(name)) throw ClipError("\"" + quoteText(name) + "\" is not a sound clip name");
  std::filesystem::path dir = assets / "sounds";
  std::filesystem::path params = dir / (std::string(name) + ".json");
  std::filesystem::path wav = dir / (std::string(name) + ".wav");
  if (pathExists(params)) return synthesise(name, params);
  if (pathExists(wav))
    return std::make_unique<AudioClip>(std::string(name), readWav(wav), Audio::kSampleRate);
  throw ClipError("no sound clip \"" + quoteText(name) + "\" (neither sounds/" + quoteText(name) +
                  ".json nor sounds/" + quoteText(name) + ".wav in " + assets.string() + ")");
}

// The pool of one-shot voices, made on first use for the open output.
Voice& takeVoice(const AudioSource* owner) {
  State& s = state();
  if (s.voices.empty()) {
    s.voices.resize(kOneShotVoices);
    for (Voice& v : s.voices) alGenSources(1, &v.source);
  }
  Voice* pick = nullptr;
  for (Voice& v : s.voices) {
    ALint st = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &st);
    if (st != AL_PLAYING) {
      pick = &v;
      break;
    }
    if (!pick || v.order < pick->order) pick = &v;
  }
  alSourceStop(pick->source);
  pick->owner = owner;
  pick->order = s.nextOrder++;
  return *pick;
}

// Every voice is placed relative to the listener, who stays at the origin.
void startVoice(Voice& v, unsigned buffer, float gain, float pitch, Vec3 at) {
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(v.source, AL_GAIN, gain);
  alSourcef(v.source, AL_PITCH, pitch);
  alSourcei(v.source, AL_LOOPING, AL_FALSE);
  alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(v.source, AL_POSITION, at.x, at.y, at.z);
  alSourcePlay(v.source);
}

void applyListener() {
  State& s = state();
  if (!open()) return;
  alListenerf(AL_GAIN, s.listenerVolume);
}

// Opens the output; returns "" or why it could not.
std::string openOutput(Audio::Mode mode, Audio::Limiter limiter) {
  const ALCint limit = limiter == Audio::Limiter::On ? ALC_TRUE : ALC_FALSE;
  State& s = state();
  if (mode == Audio::Mode::Device) {
    s.device = alcOpenDevice(nullptr);
    if (!s.device) return "no audio device";
    // An OpenAL without the limiter (a browser's) may refuse an attribute it
    // does not know: it is only asked for where it exists.
    const bool hasLimiter = alcIsExtensionPresent(s.device, "ALC_SOFT_output_limiter") == ALC_TRUE;
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, limit, 0};
    s.context = alcCreateContext(s.device, hasLimiter ? attributes : nullptr);
    if (!s.context) return "the audio device refused a context";
  } else {
    Loopback loopback;
    std::string failed = openLoopback(Audio::kSampleRate, limiter == Audio::Limiter::On, loopback);
    s.device = loopback.device;
    s.context = loopback.context;
    s.renderSamples = loopback.render;
    s.loopbackChannels = loopback.channels;
    if (!failed.empty()) return failed;
  }
  if (!alcMakeContextCurrent(s.context)) return "the audio context could not be made current";
  return "";
}

}  // namespace

// ---- Clips ---------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), length_(samples_.size()), sampleRate_(sampleRate) {}

AudioClip::AudioClip(std::string name, std::size_t length, int sampleRate,
                     std::future<std::vector<std::int16_t>> pending)
    : name_(std::move(name)), length_(length), sampleRate_(sampleRate), pending_(std::move(pending)) {}

void AudioClip::take() const {
  samples_ = pending_.get();
  samples_.resize(length_);
}

bool AudioClip::ready() const {
  if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) take();
  return !pending_.valid();
}

const std::vector<std::int16_t>& AudioClip::samples() const {
  if (pending_.valid()) take();
  return samples_;
}

const AudioClip* Audio::clip(std::string_view name) {
  Runtime* rt = Runtime::currentOrNull();
  if (!rt) {
    Log::error("Audio: no runtime to find the sound clip \"" + std::string(name) + "\" in");
    return nullptr;
  }
  try {
    return &clip(name, rt->options().assets);
  } catch (const ClipError& e) {
    Log::error(std::string("Audio: ") + e.what());
    return nullptr;
  }
}

const AudioClip& Audio::clip(std::string_view name, const std::filesystem::path& assets) {
  State& s = state();
  std::string made = "\n" + std::string(name);
  if (auto it = s.clips.find(made); it != s.clips.end()) return *it->second;
  std::string key = assets.lexically_normal().string() + made;
  if (auto it = s.clips.find(key); it != s.clips.end()) return *it->second;
  auto clip = loadClip(name, assets);
  if (clip->duration() <= 0) throw ClipError("the sound clip \"" + std::string(name) + "\" has no samples");
  return *s.clips.emplace(std::move(key), std::move(clip)).first->second;
}

void Audio::finishClips() {
  for (auto& entry : state().clips) entry.second->samples();
}

const AudioClip& Audio::addClip(std::string name, std::vector<std::int16_t> samples, int sampleRate) {
  State& s = state();
  std::string key = "\n" + name;
  if (s.clips.count(key)) throw ClipError("a sound clip \"" + name + "\" was already made");
  if (samples.empty()) throw ClipError("the sound clip \"" + name + "\" has no samples");
  if (sampleRate <= 0) throw ClipError("the sound clip \"" + name + "\" has no sample rate");
  auto clip = std::make_unique<AudioClip>(std::move(name), std::move(samples), sampleRate);
  return *s.clips.emplace(std::move(key), std::move(clip)).first->second;
}

unsigned Audio::bufferOf(const AudioClip& clip) {
  State& s = state();
  if (clip.generation_ != s.generation || !clip.buffer_) {
    ALuint b = 0;
    alGenBuffers(1, &b);
    const auto& samples = clip.samples();  // waits for a clip still being made
    alBufferData(b, AL_FORMAT_MONO16, samples.data(), static_cast<ALsizei>(samples.size() * 2), clip.sampleRate_);
    clip.buffer_ = b;
    clip.generation_ = s.generation;
  }
  return clip.buffer_;
}

void Codec<const AudioClip*>::load(const AudioClip*& v, const Json& j, const LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected the name of a sound clip, got " + describeJson(j));
  try {
    v = &Audio::clip(j.get<std::string>(), ctx.assets());
  } catch (const ClipError& e) {
    throw FieldError(e.what());
  }
}

void Codec<const AudioClip*>::save(const AudioClip* const& v, Json& out) {
  out = v ? Json(v->name()) : Json(nullptr);
}

// ---- Output --------------------------------------------------------------

Audio::Mode Audio::start(Mode mode, Limiter limiter) {
  stop();
  State& s = state();
  if (mode == Mode::Silent) return s.mode;
  std::string failure = openOutput(mode, limiter);
  if (!failure.empty()) {
    closeOutput();  // whatever part of it did open
    Log::warning("Audio: " + failure + "; the game runs silent");
    return s.mode;
  }
  s.mode = mode;
  s.generation = ++s.lastGeneration;
  alDistanceModel(AL_NONE);
  applyListener();
  return s.mode;
}

void Audio::stop() {
  State& s = state();
  closeOutput();
  s.listenerVolume = 1;
  s.advanceRemainder = 0;
}

Audio::Mode Audio::mode() { return state().mode; }

void Audio::closeOutput() {
  State& s = state();
  if (s.context) {
    // Sources before buffers: a buffer still attached to a source cannot go.
    for (AudioSource* src : s.sources) {
      src->Stop();
      src->release();
    }
    for (Voice& v : s.voices) alDeleteSources(1, &v.source);
    s.voices.clear();
    for (auto& entry : s.clips) {
      AudioClip& clip = *entry.second;
      if (clip.generation_ == s.generation && clip.buffer_) alDeleteBuffers(1, &clip.buffer_);
      clip.buffer_ = 0;
      clip.generation_ = 0;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
  } else {
    for (AudioSource* src : s.sources) src->Stop();
  }
  if (s.device) alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
  s.renderSamples = nullptr;
  s.generation = 0;
  s.mode = Mode::Silent;
}

std::vector<float> Audio::render(int frames) {
  State& s = state();
  if (frames <= 0) return {};
  std::vector<float> out(static_cast<std::size_t>(frames));
  if (s.mode == Mode::Loopback) {
    if (s.loopbackChannels == 1) {
      s.renderSamples(s.device, out.data(), frames);
    } else {
      s.scratch.resize(static_cast<std::size_t>(frames) * 2);
      s.renderSamples(s.device, s.scratch.data(), frames);
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * (s.scratch[2 * i] + s.scratch[2 * i + 1]);
    }
  }
  s.clock += static_cast<double>(frames) / kSampleRate;
  return out;
}

void Audio::advance(double seconds) {
  State& s = state();
  if (!(seconds > 0)) return;
  if (s.mode != Mode::Loopback) {
    s.clock += seconds;
    return;
  }
  double owed = seconds * kSampleRate + s.advanceRemainder;
  auto frames = static_cast<long>(std::floor(owed));
  s.advanceRemainder = owed - static_cast<double>(frames);
  s.scratch.resize(static_cast<std::size_t>(kAdvanceChunk) * static_cast<std::size_t>(s.loopbackChannels));
  while (frames > 0) {
    int n = static_cast<int>(std::min<long>(frames, kAdvanceChunk));
    s.renderSamples(s.device, s.scratch.data(), n);
    frames -= n;
    s.clock += static_cast<double>(n) / kSampleRate;
  }
}

// ---- Listener and one-shots ---------------------------------------------

void Audio::setListenerVolume(float volume) {
  state().listenerVolume = clampVolume(volume);
  applyListener();
}

float Audio::listenerVolume() { return state().listenerVolume; }

void Audio::playAt(const AudioClip* clip, Vec3 position, float volume, float pitch) {
  if (!clip) return;
  volume = clampVolume(volume);
  record(*clip, nullptr, volume);
  if (!open()) return;
  // Heard from where the screen is now: the main view (the camera), else the origin.
  Vec3 ear;
  if (Runtime* rt = Runtime::currentOrNull())
    if (View* view = View::main(*rt)) ear = view->object().position();
  pitch = pitch >= AudioSource::kMinPitch ? std::min(pitch, AudioSource::kMaxPitch) : AudioSource::kMinPitch;
  startVoice(takeVoice(nullptr), bufferOf(*clip), volume, pitch,
             Vec3(position.x - ear.x, position.y - ear.y, -kListenerDepth));
}

void Audio::stopOneShotsOf(const AudioSource* owner) {
  for (Voice& v : state().voices)
    if (v.owner == owner) {
      alSourceStop(v.source);
      v.owner = nullptr;
    }
}

void Audio::record(const AudioClip& clip, const Object* object, float volume) {
  Runtime* rt = Runtime::currentOrNull();
  if (!rt || !rt->recordingSounds()) return;
  rt->soundsPlayed().push_back(
      {clip.name(), object ? object->path() : std::string(), volume, rt->time().frame(), rt->time().now()});
}

// ---- Sources -------------------------------------------------------------

void AudioSource::describe(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume_, fit::kFactor)
      .field("pitch", &AudioSource::pitch_, fit::kFactor)
      .field("loop", &AudioSource::loop_)
      .field("playOnAwake", &AudioSource::playOnAwake_)
      .state("isPlaying", [](const AudioSource& s) -> Json { return s.isPlaying(); })
      .operation("Play", &AudioSource::Play)
      .operation("Stop", &AudioSource::Stop);
}

AudioSource::AudioSource() { state().sources.push_back(this); }

AudioSource::~AudioSource() {
  Audio::stopOneShotsOf(this);
  release();
  auto& all = state().sources;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void AudioSource::onCreate() {
  // Scene data writes the fields directly; bring them into range once here.
  setVolume(volume_);
  setPitch(pitch_);
  if (playOnAwake_) Play();
}

void AudioSource::onRemove() {
  Stop();
  release();
}

bool AudioSource::hasVoice() const { return source_ && generation_ == state().generation && open(); }

void AudioSource::release() {
  if (hasVoice()) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
  source_ = 0;
  generation_ = 0;
}

void AudioSource::setClip(const AudioClip* clip) {
  if (clip == clip_) return;
  Stop();
  clip_ = clip;
}

void AudioSource::setVolume(float volume) {
  volume_ = clampVolume(volume);
  if (hasVoice()) alSourcef(source_, AL_GAIN, volume_);
}

void AudioSource::setPitch(float pitch) {
  pitch_ = pitch >= kMinPitch ? std::min(pitch, kMaxPitch) : kMinPitch;
  if (hasVoice()) alSourcef(source_, AL_PITCH, pitch_);
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (hasVoice()) alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
}

void AudioSource::apply() {
  alSourcef(source_, AL_GAIN, clampVolume(volume_));
  alSourcef(source_, AL_PITCH, pitch_ >= kMinPitch ? std::min(pitch_, kMaxPitch) : kMinPitch);
  alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
  alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source_, AL_POSITION, 0, 0, 0);
}

void AudioSource::Play() {
  if (!clip_) return;
  State& s = state();
  Audio::record(*clip_, &object(), clampVolume(volume_));
  silentPlaying_ = true;
  silentStart_ = s.clock;
  waitingForClip_ = false;
  if (!open()) return;
  // On the sound card a clip still being made starts once it is ready
  // (onFrame); the loopback waits for it, so that tests hear every sample.
  if (s.mode == Audio::Mode::Device && !clip_->ready()) {
    if (hasVoice()) alSourceStop(source_);
    waitingForClip_ = true;
    return;
  }
  start();
}

void AudioSource::onFrame() {
  if (!waitingForClip_ || !clip_ || !clip_->ready()) return;
  waitingForClip_ = false;
  if (open()) start();
}

void AudioSource::start() {
  State& s = state();
  if (!hasVoice()) {
    source_ = 0;
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      source_ = 0;
      return;
    }
    generation_ = s.generation;
  }
  // Stopping first makes a playing source start over, and lets the buffer
  // be changed.
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, static_cast<ALint>(Audio::bufferOf(*clip_)));
  apply();
  alSourcePlay(source_);
}

void AudioSource::Stop() {
  silentPlaying_ = false;
  waitingForClip_ = false;
  if (hasVoice()) alSourceStop(source_);
  Audio::stopOneShotsOf(this);
}

bool AudioSource::isPlaying() const {
  if (waitingForClip_) return true;
  if (hasVoice()) {
    ALint st = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING;
  }
  if (open() || !silentPlaying_ || !clip_) return false;
  if (loop_) return true;
  double played = (state().clock - silentStart_) * std::max(pitch_, kMinPitch);
  return played < clip_->duration();
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
  if (!clip) return;
  float gain = clampVolume(clampVolume(volume_) * std::max(volumeScale, 0.0f));
  Audio::record(*clip, &object(), gain);
  if (!open()) return;
  startVoice(takeVoice(this), Audio::bufferOf(*clip), gain, pitch_, Vec3());
}

KAGE_REGISTER(AudioSource)

}  // namespace kage
