/*
 * Turns a JSON description of a sound into 16-bit mono samples. readHeader() settles the seed and
 * the kind of sound, then renderEffect() or renderMusic() checks the parameters through Params and
 * sums voices or tracks into a mix of doubles, which render() clamps and converts. Voices and
 * tracks share the same oscillator, vibrato and filter code but have separate envelopes. Random
 * numbers come from seeds derived per voice or track, so the same parameters give the same noise.
 * Bad input ends in a SynthError.
 */
#include "audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

namespace kage {
namespace {

using Json = nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
// Longer than any effect or theme we would want, short enough that a typing
// mistake in a file cannot ask for gigabytes of samples.
constexpr double kMaxEffectSeconds = 30;
constexpr double kMaxMusicSeconds = 180;
// These limits bound both the written frequency of an effect and the final pitch after slides,
// vibrato and transposition.
constexpr double kMinFrequency = 10;
constexpr double kMaxFrequency = 20000;
// Noise is sample-and-hold, redrawn this many times per period of its
// frequency, which is how the old generators made noise that can be pitched.
constexpr int kNoiseStepsPerPeriod = 32;
// The shortest fade into and out of a note of music, so that no note starts
// or ends in a click, the loop's seam included.
constexpr double kMinFade = 0.002;

// splitmix64: small, fast and the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-1, 1).
  double signedUnit() { return static_cast<double>(next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }

 private:
  std::uint64_t state_;
};

std::uint64_t fnv1a(const std::string& text) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// Gives each layer or track its own noise sequence. Adding 1 keeps part 0 from using the seed
// unchanged, and the odd multiplier keeps different indexes apart.
std::uint64_t partSeed(std::uint64_t seed, std::size_t index) {
  return seed ^ ((index + 1) * 0xD6E8FEB86659FD93ull);
}

enum class Wave { Square, Saw, Sine, Triangle, Noise };

// Reads one JSON object of parameters, refusing keys it does not know.
class Params {
 public:
  // Keeps a reference to the JSON, so the object must outlive this reader. The check for unknown
  // keys happens here, before a value is read, so a misspelt key is an error and not a silent
  // default.
  Params(const Json& j, std::string where, const std::vector<std::string_view>& allowed)
      : j_(j), where_(std::move(where)) {
    if (!j.is_object()) fail("must be an object");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        fail("has an unknown key \"" + it.key() + "\"");
  }

  bool has(const char* key) const { return j_.contains(key); }
  const Json& at(const char* key) const { return j_.at(key); }

  // Returns the fallback as it is when the key is absent; the range applies to values that were
  // written. Both ends of the range are allowed.
  double number(const char* key, double fallback, double min, double max) const {
    if (!j_.contains(key)) return fallback;
    const Json& v = j_.at(key);
    if (!v.is_number() || v.get<double>() < min || v.get<double>() > max)
      fail("\"" + std::string(key) + "\" must be a number from " + show(min) + " to " + show(max));
    return v.get<double>();
  }

  // An absent wave means square, while a present one must match a name exactly, in lower case.
  Wave wave() const {
    if (!j_.contains("wave")) return Wave::Square;
    const Json& v = j_.at("wave");
    static const std::pair<const char*, Wave> names[] = {
        {"square", Wave::Square}, {"saw", Wave::Saw},     {"sine", Wave::Sine},
        {"triangle", Wave::Triangle}, {"noise", Wave::Noise}};
    if (v.is_string())
      for (auto& [n, w] : names)
        if (v.get<std::string>() == n) return w;
    fail("\"wave\" must be one of square, saw, sine, triangle, noise");
  }

  [[noreturn]] void fail(const std::string& what) const { throw SynthError(where_ + " " + what); }
  const std::string& where() const { return where_; }

 private:
  // Trims the six decimals of to_string for messages: 0.100000 becomes 0.1, and 30.000000 becomes
  // 30. and then 30.
  static std::string show(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  const Json& j_;
  std::string where_;
};

struct Vibrato {
  double depth = 0;  // semitones
  double rate = 0;   // Hz
  // An offset in semitones, to be added to a pitch before it is turned into a frequency. With no
  // vibrato the depth is 0 and so is the offset.
  double at(double t) const { return depth * std::sin(2 * kPi * rate * t); }
};

Vibrato readVibrato(const Params& p) {
  Vibrato v;
  if (!p.has("vibrato")) return v;
  Params q(p.at("vibrato"), p.where() + " \"vibrato\"", {"depth", "rate"});
  v.depth = q.number("depth", 0, 0, 24);
  v.rate = q.number("rate", 0, 0, 100);
  return v;
}

// Two cascaded one-pole filters: gentle, cheap and stable at any cutoff.
class Filter {
 public:
  // Turns a cutoff in Hz into the share of the remaining distance covered per sample. At 44100 Hz
  // a cutoff of 1000 gives 1 - exp(-0.1425), about 0.133. The result stays between 0 and 1, so the
  // filter cannot run away; a cutoff of 0 switches that half off.
  Filter(double lowpass, double highpass, int sampleRate)
      : lp_(lowpass > 0 ? 1 - std::exp(-2 * kPi * lowpass / sampleRate) : 0),
        hp_(highpass > 0 ? 1 - std::exp(-2 * kPi * highpass / sampleRate) : 0) {}

  bool active() const { return lp_ > 0 || hp_ > 0; }

  // Uses and updates the running state, so samples must arrive in time order and separate signals
  // need separate filters.
  double operator()(double x) {
    if (lp_ > 0) {
      l1_ += lp_ * (x - l1_);
      l2_ += lp_ * (l1_ - l2_);
      x = l2_;
    }
    if (hp_ > 0) {
      // h1_ and h2_ follow the slow part of the signal, and subtracting them leaves the fast part.
      // The lowpass has already run at this point, so the two together make a band.
      h1_ += hp_ * (x - h1_);
      x -= h1_;
      h2_ += hp_ * (x - h2_);
      x -= h2_;
    }
    return x;
  }

  void apply(std::vector<double>& samples) {
    if (!active()) return;
    for (double& s : samples) s = (*this)(s);
  }

 private:
  double lp_, hp_;
  double l1_ = 0, l2_ = 0, h1_ = 0, h2_ = 0;
};

// Holds a reference to the generator, which must outlive it. The caller passes the frequency for
// each sample, so pitch can change at any moment without a jump in phase.
class Oscillator {
 public:
  Oscillator(Wave wave, Rng& rng) : wave_(wave), rng_(rng) {}

  // Restarts the waveform but leaves the noise clock and held value alone, so noise runs on from
  // one note to the next.
  void reset() { phase_ = 0; }

  // The next sample at this frequency, from -1 to 1.
  double next(double frequency, double duty, int sampleRate) {
    double step = frequency / sampleRate;
    double out = 0;
    switch (wave_) {
      case Wave::Square: out = phase_ < duty ? 1 : -1; break;
      case Wave::Saw: out = 2 * phase_ - 1; break;
      case Wave::Sine: out = std::sin(2 * kPi * phase_); break;
      case Wave::Triangle: out = phase_ < 0.5 ? 4 * phase_ - 1 : 3 - 4 * phase_; break;
      case Wave::Noise:
        // The clock counts redraws due. At 440 Hz and 44100 samples a second it gains about 0.32
        // per sample, so a value is held for about three samples; at 20000 Hz it gains about 14.5,
        // and the loop draws that many and keeps the last.
        noiseClock_ += step * kNoiseStepsPerPeriod;
        while (noiseClock_ >= 1) {
          noiseClock_ -= 1;
          noise_ = rng_.signedUnit();
        }
        out = noise_;
        break;
    }
    phase_ += step;
    // Taking the floor handles steps above one whole cycle too: 20000 Hz at a rate of 8000 moves
    // the phase by 2.5.
    phase_ -= std::floor(phase_);
    return out;
  }

 private:
  Wave wave_;
  Rng& rng_;
  double phase_ = 0;
  double noiseClock_ = 1;  // draws a first value at once
  double noise_ = 0;
};

double clampFrequency(double f) { return std::clamp(f, kMinFrequency, kMaxFrequency); }

// ---- Effects -------------------------------------------------------------

struct Arpeggio {
  double time;
  double semitones;
};

// One layer of an effect. Times are in seconds, slide is in semitones per second, dutySweep is
// change of duty per second, and a cutoff of 0 means no filter. The defaults match the fallbacks
// in readVoice() and have to be changed together.
struct EffectVoice {
  Wave wave = Wave::Square;
  double frequency = 440, slide = 0;
  std::vector<Arpeggio> arpeggio;
  Vibrato vibrato;
  double duty = 0.5, dutySweep = 0;
  double attack = 0, sustain = 0.1, decay = 0.2, decayCurve = 1, punch = 0;
  double lowpass = 0, highpass = 0;
  double volume = 0.5, delay = 0;

  double length() const { return attack + sustain + decay; }

  // Loudness at t seconds after the voice starts, with each stage subtracting its length before
  // the next is tried. A stage of length 0 is never entered, which also avoids dividing by zero.
  // Punch lifts the start of the sustain and fades out across it: with attack 0, sustain 0.1 and
  // punch 0.5, t = 0.05 gives 1 + 0.5 * 0.5 = 1.25. In the decay a curve of 2 is down to 0.25 at
  // the halfway point, where a curve of 1 gives 0.5.
  double envelope(double t) const {
    if (t < attack) return t / attack;
    t -= attack;
    if (t < sustain) return 1 + punch * (1 - t / sustain);
    t -= sustain;
    if (t < decay) return std::pow(1 - t / decay, decayCurve);
    return 0;
  }
};

const std::vector<std::string_view> kVoiceKeys = {
    "wave",   "frequency", "slide", "arpeggio",   "vibrato", "duty",     "dutySweep", "attack",
    "sustain", "decay",    "decayCurve", "punch", "lowpass", "highpass", "volume",    "delay"};

// Reads a voice from an already opened Params, so layers and single-voice sounds share the same
// limits and defaults. The caller checks the total length, because delay counts towards it.
EffectVoice readVoice(const Params& p) {
  EffectVoice v;
  v.wave = p.wave();
  v.frequency = p.number("frequency", 440, kMinFrequency, kMaxFrequency);
  v.slide = p.number("slide", 0, -1000, 1000);
  if (p.has("arpeggio")) {
    const Json& a = p.at("arpeggio");
    if (a.is_object()) {
      Params q(a, p.where() + " \"arpeggio\"", {"time", "semitones"});
      v.arpeggio.push_back({q.number("time", 0, 0, kMaxEffectSeconds), q.number("semitones", 0, -48, 48)});
    } else if (a.is_array()) {
      for (std::size_t i = 0; i < a.size(); ++i) {
        Params q(a[i], p.where() + " \"arpeggio\" step " + std::to_string(i), {"time", "semitones"});
        v.arpeggio.push_back({q.number("time", 0, 0, kMaxEffectSeconds), q.number("semitones", 0, -48, 48)});
      }
      // renderVoice() takes the last step whose time has come, so the list must be in time order.
      // The stable sort lets the later-written step win when two have the same time.
      std::stable_sort(v.arpeggio.begin(), v.arpeggio.end(),
                       [](const Arpeggio& x, const Arpeggio& y) { return x.time < y.time; });
    } else {
      p.fail("\"arpeggio\" must be an object or a list of them");
    }
  }
  v.vibrato = readVibrato(p);
  v.duty = p.number("duty", 0.5, 0.01, 0.99);
  v.dutySweep = p.number("dutySweep", 0, -10, 10);
  v.attack = p.number("attack", 0, 0, kMaxEffectSeconds);
  v.sustain = p.number("sustain", 0.1, 0, kMaxEffectSeconds);
  v.decay = p.number("decay", 0.2, 0, kMaxEffectSeconds);
  v.decayCurve = p.number("decayCurve", 1, 0.1, 10);
  v.punch = p.number("punch", 0, 0, 1);
  v.lowpass = p.number("lowpass", 0, 0, kMaxFrequency);
  v.highpass = p.number("highpass", 0, 0, kMaxFrequency);
  v.volume = p.number("volume", 0.5, 0, 1);
  v.delay = p.number("delay", 0, 0, kMaxEffectSeconds);
  // A voice needs some length; an attack alone is enough to pass.
  if (v.length() <= 0) p.fail("lasts no time: give it a sustain or a decay");
  return v;
}

// Makes the voice in a buffer of its own, filters it, then adds it to the mix at its delay. The
// generator is taken by value, so one voice's draws do not affect another's.
void renderVoice(const EffectVoice& v, Rng rng, int sampleRate, std::vector<double>& mix) {
  auto count = static_cast<std::size_t>(std::lround(v.length() * sampleRate));
  std::vector<double> out(count);
  Oscillator osc(v.wave, rng);
  for (std::size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / sampleRate;
    // Pitch is summed in semitones and converted once. A slide of -12 from 440 Hz has moved -6
    // semitones after half a second, which gives 440 * 2^(-0.5), about 311 Hz.
    double semis = v.slide * t + v.vibrato.at(t);
    // Each step replaces the one before it and is measured from the base pitch: steps of 4 and
    // then 7 end at 7 semitones, not 11.
    for (const Arpeggio& a : v.arpeggio)
      if (t >= a.time) semis = v.slide * t + v.vibrato.at(t) + a.semitones;
    double f = clampFrequency(v.frequency * std::exp2(semis / 12));
    double duty = std::clamp(v.duty + v.dutySweep * t, 0.01, 0.99);
    out[i] = osc.next(f, duty, sampleRate) * v.envelope(t) * v.volume;
  }
  // Filtering comes after the envelope, on this voice alone, so the cutoffs of one layer leave the
  // others unchanged.
  Filter(v.lowpass, v.highpass, sampleRate).apply(out);
  auto start = static_cast<std::size_t>(std::lround(v.delay * sampleRate));
  // The mix grows to the end of the longest voice; the new part is zero, ready to be added to.
  if (mix.size() < start + count) mix.resize(start + count);
  for (std::size_t i = 0; i < count; ++i) mix[start + i] += out[i];
}

// Accepts either a list of layers or a single voice written at the top level. The top-level volume
// differs between them: with layers it scales the finished mix and defaults to 1, otherwise it is
// the voice's own volume and defaults to 0.5.
std::vector<double> renderEffect(const Json& j, std::uint64_t seed, int sampleRate) {
  std::vector<double> mix;
  if (j.contains("layers")) {
    Params top(j, "the sound", {"type", "layers", "volume", "seed"});
    const Json& layers = top.at("layers");
    if (!layers.is_array() || layers.empty()) top.fail("\"layers\" must be a list of voices");
    for (std::size_t i = 0; i < layers.size(); ++i) {
      Params p(layers[i], "layer " + std::to_string(i), kVoiceKeys);
      EffectVoice v = readVoice(p);
      if (v.delay + v.length() > kMaxEffectSeconds) p.fail("ends after the longest effect allowed");
      // The layer's position picks its seed, so reordering layers changes the noise they make.
      renderVoice(v, Rng(partSeed(seed, i)), sampleRate, mix);
    }
    double master = top.number("volume", 1, 0, 1);
    for (double& s : mix) s *= master;
    return mix;
  }
  // A single voice shares its object with the sound's own keys, so those two are allowed here but
  // refused inside a layer.
  std::vector<std::string_view> keys = kVoiceKeys;
  keys.insert(keys.end(), {"type", "seed"});
  Params p(j, "the sound", keys);
  EffectVoice v = readVoice(p);
  if (v.delay + v.length() > kMaxEffectSeconds) p.fail("lasts longer than the longest effect allowed");
  renderVoice(v, Rng(partSeed(seed, 0)), sampleRate, mix);
  return mix;
}

// ---- Music ---------------------------------------------------------------

struct Note {
  std::vector<int> pitches;  // MIDI numbers; empty for a rest
  double beats = 1;
};

// One line of music. Attack, decay and release are in seconds, level is the loudness held after
// the decay, and gate is the share of a note's slot before its release begins. transpose is in
// semitones and may be fractional.
struct Track {
  Wave wave = Wave::Square;
  double duty = 0.5, volume = 0.3, transpose = 0;
  double attack = 0.01, decay = 0.1, level = 0.7, release = 0.05, gate = 0.85;
  Vibrato vibrato;
  double lowpass = 0, highpass = 0;
  std::vector<Note> notes;

  double beats() const {
    double b = 0;
    for (const Note& n : notes) b += n.beats;
    return b;
  }
};

// An integer outside the range and a name that noteNumber() refuses both fall through to the same
// error.
int readPitch(const Json& p, const std::string& where) {
  if (p.is_number_integer()) {
    auto n = p.get<long long>();
    if (n >= 0 && n <= 127) return static_cast<int>(n);
  } else if (p.is_string()) {
    int n = Synth::noteNumber(p.get<std::string>());
    if (n >= 0) return n;
  }
  throw SynthError(where + " has a pitch that is neither a note name nor a MIDI number from 0 to 127");
}

Track readTrack(const Json& j, const std::string& where) {
  Params p(j, where, {"wave", "duty", "volume", "transpose", "attack", "decay", "level", "release", "gate",
                      "vibrato", "lowpass", "highpass", "notes"});
  Track t;
  t.wave = p.wave();
  t.duty = p.number("duty", 0.5, 0.01, 0.99);
  t.volume = p.number("volume", 0.3, 0, 1);
  t.transpose = p.number("transpose", 0, -48, 48);
  t.attack = p.number("attack", 0.01, 0, 10);
  t.decay = p.number("decay", 0.1, 0, 10);
  t.level = p.number("level", 0.7, 0, 1);
  t.release = p.number("release", 0.05, 0, 10);
  t.gate = p.number("gate", 0.85, 0.05, 1);
  t.vibrato = readVibrato(p);
  t.lowpass = p.number("lowpass", 0, 0, kMaxFrequency);
  t.highpass = p.number("highpass", 0, 0, kMaxFrequency);
  // The list must hold something: renderTrack() repeats it until the piece is full and would never
  // finish with no notes.
  if (!p.has("notes") || !p.at("notes").is_array() || p.at("notes").empty())
    p.fail("needs \"notes\": a list of [pitch, beats]");
  const Json& notes = p.at("notes");
  for (std::size_t i = 0; i < notes.size(); ++i) {
    std::string at = where + " note " + std::to_string(i);
    const Json& n = notes[i];
    if (!n.is_array() || n.size() != 2 || !n[1].is_number() || n[1].get<double>() <= 0 || n[1].get<double>() > 64)
      throw SynthError(at + " must be [pitch, beats] with beats above 0");
    Note note;
    note.beats = n[1].get<double>();
    const Json& pitch = n[0];
    // A null or "r" is a rest, and so is an empty list, since it adds no pitches. A list with
    // entries is a chord.
    bool rest = pitch.is_null() || (pitch.is_string() && pitch.get<std::string>() == "r");
    if (pitch.is_array()) {
      for (const Json& q : pitch) note.pitches.push_back(readPitch(q, at));
    } else if (!rest) {
      note.pitches.push_back(readPitch(pitch, at));
    }
    t.notes.push_back(std::move(note));
  }
  return t;
}

// Equal temperament around note 69 at 440 Hz: 81 gives 880 and 60 about 261.6. Fractions are
// accepted, which vibrato and transpose rely on.
double midiFrequency(double midi) { return 440.0 * std::exp2((midi - 69) / 12); }

// Plays the track over and over until `total` samples are filled, then filters the result and adds
// it to the mix, which must already hold `total` samples.
void renderTrack(const Track& t, double beatSeconds, std::size_t total, Rng rng, int sampleRate,
                 std::vector<double>& mix) {
  std::vector<double> out(total);
  Oscillator osc(t.wave, rng);
  double cursor = 0;  // in beats
  // Positions are rounded from the beat count since the start, not added up note by note, so
  // rounding errors do not build up and one note's end is exactly the next one's start. At 120
  // beats a minute and 44100 Hz, beat 3 is sample 66150.
  auto sampleAt = [&](double beats) {
    return std::min(total, static_cast<std::size_t>(std::lround(beats * beatSeconds * sampleRate)));
  };
  while (sampleAt(cursor) < total) {
    for (const Note& n : t.notes) {
      std::size_t start = sampleAt(cursor), end = sampleAt(cursor + n.beats);
      cursor += n.beats;
      if (start >= total) break;
      if (n.pitches.empty() || end <= start) continue;
      double slot = static_cast<double>(end - start) / sampleRate;
      double attack = std::max(kMinFade, t.attack);
      double release = std::max(kMinFade, t.release);
      // The release must fit inside the slot. A slot of 0.5 s with gate 0.85 and release 0.05 is
      // held for min(0.425, 0.45) = 0.425 s; with gate 1 it is held for 0.45 s and fades out
      // exactly at the end.
      double held = std::min(slot * t.gate, slot - release);
      // The note is too short for its release, so it is split in half: a 0.04 s slot with a 0.05 s
      // release is held for 0.02 s and fades for 0.02 s.
      if (held <= 0) {
        held = slot / 2;
        release = slot / 2;
      }
      // The release starts from whatever loudness the note had reached when the hold ended, even
      // in the middle of its attack or decay, so there is no jump. A decay of 0 skips its branch
      // and its division.
      auto envelope = [&](double s) {
        auto sounding = [&](double u) {
          if (u < attack) return u / attack;
          u -= attack;
          if (u < t.decay) return t.level + (1 - t.level) * (1 - u / t.decay);
          return t.level;
        };
        if (s < held) return sounding(s);
        double r = (s - held) / release;
        return r < 1 ? sounding(held) * (1 - r) : 0.0;
      };
      // The notes of a chord are added at full volume, not shared out, so three pitches can reach
      // three times the track's volume. Each starts at phase 0.
      for (int midi : n.pitches) {
        osc.reset();
        double base = midi + t.transpose;
        for (std::size_t i = start; i < end; ++i) {
          double s = static_cast<double>(i - start) / sampleRate;
          double f = clampFrequency(midiFrequency(base + t.vibrato.at(s)));
          out[i] += osc.next(f, t.duty, sampleRate) * envelope(s) * t.volume;
        }
      }
    }
  }
  // One pass over the whole track, so the filter's state carries across notes and rests.
  Filter(t.lowpass, t.highpass, sampleRate).apply(out);
  for (std::size_t i = 0; i < total; ++i) mix[i] += out[i];
}

// Adds up a part's beats, checking what tracksOfForm() needs in order to copy and repeat it.
// Pitches and the upper limit on beats are left to readTrack(), which later reads the assembled
// notes.
double beatsOf(const Json& notes, const std::string& where) {
  if (!notes.is_array() || notes.empty()) throw SynthError(where + " must be a list of [pitch, beats]");
  double b = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const Json& n = notes[i];
    if (!n.is_array() || n.size() != 2 || !n[1].is_number() || n[1].get<double>() <= 0)
      throw SynthError(where + " note " + std::to_string(i) + " must be [pitch, beats] with beats above 0");
    b += n[1].get<double>();
  }
  return b;
}

// A rest of any length, in notes no longer than a note may be.
void appendRest(Json& notes, double beats) {
  // Matches the limit in readTrack(), which would refuse a longer note. A rest of 150 beats
  // becomes 64, 64 and 22.
  constexpr double kLongestRest = 64;
  for (; beats > 1e-9; beats -= kLongestRest) notes.push_back(Json::array({nullptr, std::min(beats, kLongestRest)}));
}

// A piece in sections: each instrument is one track whose notes are its
// parts of the sections in the order of "form". Within a section a shorter
// part repeats to the length of the longest (its last note cut to fit), and
// an instrument with no part there rests. So a minute of music is written
// as a few bars per section, and one track's filter runs on across them.
std::vector<Json> tracksOfForm(const Params& p) {
  const Json& instruments = p.at("instruments");
  const Json& sections = p.at("sections");
  const Json& form = p.at("form");
  if (!instruments.is_object() || instruments.empty()) p.fail("\"instruments\" must name at least one track");
  if (!sections.is_object() || sections.empty()) p.fail("\"sections\" must name at least one section");
  if (!form.is_array() || form.empty()) p.fail("\"form\" must be a list of section names");
  std::vector<Json> tracks;
  // The tracks are made in the iteration order of the instruments, and the loop over the form
  // below walks the same object with a matching index, so tracks[i] stays with its instrument.
  for (auto it = instruments.begin(); it != instruments.end(); ++it) {
    if (!it.value().is_object()) p.fail("instrument \"" + it.key() + "\" must be an object");
    // The notes of a track are built here, so a list written on the instrument would be lost.
    if (it.value().contains("notes")) p.fail("instrument \"" + it.key() + "\" takes its notes from the sections");
    Json t = it.value();
    t["notes"] = Json::array();
    tracks.push_back(std::move(t));
  }
  for (std::size_t f = 0; f < form.size(); ++f) {
    if (!form[f].is_string() || !sections.contains(form[f].get<std::string>()))
      p.fail("\"form\" entry " + std::to_string(f) + " names no section");
    const std::string name = form[f].get<std::string>();
    const Json& section = sections.at(name);
    if (!section.is_object()) p.fail("section \"" + name + "\" must be an object of parts");
    // The longest part sets the section's length for every instrument, which keeps them together
    // when the next section begins.
    double length = 0;
    for (auto it = section.begin(); it != section.end(); ++it) {
      if (!instruments.contains(it.key())) p.fail("section \"" + name + "\" has a part for no instrument, \"" + it.key() + "\"");
      length = std::max(length, beatsOf(it.value(), "section \"" + name + "\" part \"" + it.key() + "\""));
    }
    std::size_t i = 0;
    for (auto it = instruments.begin(); it != instruments.end(); ++it, ++i) {
      Json& notes = tracks[i]["notes"];
      if (!section.contains(it.key())) {
        appendRest(notes, length);
        continue;
      }
      const Json& part = section.at(it.key());
      double filled = 0;
      // With a length of 4 beats, a part of two 1.5-beat notes gives 1.5, 1.5 and then 1, the
      // repeat being cut to fit. The small tolerance stops a rounding remainder from adding a
      // sliver of a note.
      while (filled < length - 1e-9)
        for (const Json& n : part) {
          if (filled >= length - 1e-9) break;
          double beats = std::min(n[1].get<double>(), length - filled);
          notes.push_back(Json::array({n[0], beats}));
          filled += beats;
        }
    }
  }
  return tracks;
}

// With `lengthOnly`, checks the music and says how long it is, making
// nothing.
std::vector<double> renderMusic(const Json& j, std::uint64_t seed, int sampleRate, std::size_t* lengthOnly) {
  Params p(j, "the music", {"type", "tempo", "volume", "tracks", "instruments", "sections", "form", "seed"});
  double tempo = p.number("tempo", 120, 20, 400);
  double master = p.number("volume", 1, 0, 1);
  std::vector<Track> tracks;
  // A single one of the three section keys is enough to choose this form, and then the other two
  // are required.
  if (p.has("form") || p.has("sections") || p.has("instruments")) {
    if (p.has("tracks") || !p.has("form") || !p.has("sections") || !p.has("instruments"))
      p.fail("in sections needs \"instruments\", \"sections\" and \"form\", and no \"tracks\"");
    std::vector<Json> list = tracksOfForm(p);
    for (std::size_t i = 0; i < list.size(); ++i) tracks.push_back(readTrack(list[i], "instrument " + std::to_string(i)));
  } else {
    if (!p.has("tracks") || !p.at("tracks").is_array() || p.at("tracks").empty())
      p.fail("needs \"tracks\": a list of tracks");
    const Json& list = p.at("tracks");
    for (std::size_t i = 0; i < list.size(); ++i) tracks.push_back(readTrack(list[i], "track " + std::to_string(i)));
  }
  double beats = 0;
  // The longest track sets the length of the piece; renderTrack() repeats the shorter ones to fill
  // it, cutting the last round where the piece ends.
  for (const Track& t : tracks) beats = std::max(beats, t.beats());
  double beatSeconds = 60 / tempo;
  // Checked before the sample count is worked out and before the buffers are made, so the limit
  // also bounds memory.
  if (beats * beatSeconds > kMaxMusicSeconds) p.fail("lasts longer than the longest music allowed");
  auto total = static_cast<std::size_t>(std::lround(beats * beatSeconds * sampleRate));
  // The tracks have been read in full by now, so asking for a length raises the same errors as
  // rendering would.
  if (lengthOnly) {
    *lengthOnly = total;
    return {};
  }
  std::vector<double> mix(total);
  for (std::size_t i = 0; i < tracks.size(); ++i)
    renderTrack(tracks[i], beatSeconds, total, Rng(partSeed(seed, i)), sampleRate, mix);
  for (double& s : mix) s *= master;
  return mix;
}

}  // namespace

// Returns -1 for anything that is not a capital letter, an optional # or b, and an octave of one
// digit with an optional minus. A4 gives 12 * 5 + 9 = 69, Bb3 gives 12 * 4 + 10 = 58, and C-1
// gives 0.
int Synth::noteNumber(std::string_view name) {
  static const int semitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int n = semitone[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++n;
    ++i;
  } else if (name[i] == 'b') {
    --n;
    ++i;
  }
  bool negative = i < name.size() && name[i] == '-';
  if (negative) ++i;
  // Exactly one character may remain. The length is compared first, so a name such as "A#" is
  // refused before a digit is read past its end.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return -1;
  int octave = (name[i] - '0') * (negative ? -1 : 1);
  int midi = 12 * (octave + 1) + n;
  // The octave alone does not keep a note in range: G9 is 127 and accepted, while A9 would be 129.
  return midi >= 0 && midi <= 127 ? midi : -1;
}

namespace {

struct Header {
  std::uint64_t seed = 0;
  bool music = false;
};

// The checks shared by length() and render(), which both start here, so the code after it can take
// the parameters to be an object.
Header readHeader(const nlohmann::json& params, int sampleRate) {
  if (!params.is_object()) throw SynthError("the sound must be an object of parameters");
  if (sampleRate < 8000 || sampleRate > 192000) throw SynthError("unsupported sample rate");
  // Without a written seed, the noise follows from the parameters themselves: it repeats from run
  // to run, but changing a value changes it. A written seed keeps the noise fixed while other
  // values are tuned.
  std::uint64_t seed = fnv1a(params.dump());
  if (params.contains("seed")) {
    if (!params["seed"].is_number_integer()) throw SynthError("the sound's \"seed\" must be a whole number");
    seed = static_cast<std::uint64_t>(params["seed"].get<std::int64_t>());
  }
  std::string type = "effect";
  if (params.contains("type")) {
    if (!params["type"].is_string()) throw SynthError("the sound's \"type\" must be \"effect\" or \"music\"");
    type = params["type"].get<std::string>();
  }
  if (type != "effect" && type != "music") throw SynthError("the sound's \"type\" must be \"effect\" or \"music\"");
  return {seed, type == "music"};
}

}  // namespace

// Answers without throwing: a sound with no type, or one that is not an object, is simply not
// music. It does not check the rest of the parameters.
bool Synth::isMusic(const nlohmann::json& params) {
  return params.is_object() && params.contains("type") && params["type"] == "music";
}

// Gives the same count as render() would. Music is measured from its beats without making samples,
// but an effect is rendered in full and counted, so the call costs as much as rendering it.
std::size_t Synth::length(const nlohmann::json& params, int sampleRate) {
  Header h = readHeader(params, sampleRate);
  if (!h.music) return render(params, sampleRate).size();
  std::size_t total = 0;
  renderMusic(params, h.seed, sampleRate, &total);
  return total;
}

// Layers and tracks are summed without a limit until this point. Clamping before the conversion
// flattens peaks above full scale, where a 16-bit value would otherwise wrap round. Scaling by
// 32767 keeps both signs equal: 1 gives 32767 and -1 gives -32767.
std::vector<std::int16_t> Synth::render(const nlohmann::json& params, int sampleRate) {
  Header h = readHeader(params, sampleRate);
  std::vector<double> mix =
      h.music ? renderMusic(params, h.seed, sampleRate, nullptr) : renderEffect(params, h.seed, sampleRate);

  std::vector<std::int16_t> samples(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i)
    samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767));
  return samples;
}

}  // namespace kage
