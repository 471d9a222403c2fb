// The audio facility, heard through OpenAL's loopback device (no sound card):
// what sources, one-shots and the listener really mix, what the synthesiser
// makes of its parameter files, and how scene data names clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "audio/Synth.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Starts sounds through the audio layer and checks the samples that come out, then checks the
// synthesiser on parameters alone. Audio output is shared by the whole process, so the AudioTest
// fixture starts a loopback output before a case and stops it afterwards. Within a case, a sound
// is started on a source or through Audio::playAt, and Audio::render then pulls the next stretch
// of the mix, which moves playback on by that much. The Synth cases use neither output nor
// runtime: they compare sample vectors, lengths and error texts. The last cases join both halves
// through clip names in scene data, looked up in a temporary assets folder written by the fixture.
constexpr int kRate = Audio::kSampleRate;
// Anything below this is silence: far under one step of 16-bit audio at
// full scale would be 3e-5, and mixing rounding stays below that.
constexpr float kSilence = 1e-4f;

// The sample count is cut down to a whole number, and each sample is plus or minus the amplitude,
// never zero. With 441 Hz at 44100 samples a second a period is exactly 100 samples: 50 high, then
// 50 low. Amplitude 0.4 gives 13106 either way, since the cast drops the fraction.
std::vector<std::int16_t> square(double seconds, double frequency, double amplitude) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    double phase = std::fmod(static_cast<double>(i) * frequency / kRate, 1.0);
    s[i] = static_cast<std::int16_t>((phase < 0.5 ? amplitude : -amplitude) * 32767);
  }
  return s;
}

// A rising sweep: no two stretches of it look alike, so it shows where in
// the clip a source is.
std::vector<std::int16_t> chirp(double seconds) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The bracket is the phase in cycles, so the frequency is its slope, 200 + 3000 t: 200 Hz at
    // the start and 1400 Hz at the end of a 0.4 s clip. The factor 0.5 puts the peak at half of
    // full scale.
    s[i] = static_cast<std::int16_t>(0.5 * std::sin(2 * 3.14159265358979 * (200 * t + 1500 * t * t)) * 32767);
  }
  return s;
}

// Clips made in code live for the whole process; make each one once.
const AudioClip& squareClip() {
  // The static reference makes addClip run on the first call alone; later cases get the same clip.
  // At amplitude 0.4 two copies in step still add up to 0.8, below full scale, so overlaps can be
  // measured without clipping.
  static const AudioClip& c = Audio::addClip("test-square", square(0.2, 441, 0.4));
  return c;
}
const AudioClip& chirpClip() {
  static const AudioClip& c = Audio::addClip("test-chirp", chirp(0.4));
  return c;
}

// Largest absolute sample in [from, to). The end is held to the vector's size, so the default
// means the whole rest, and an empty range gives 0.
float peak(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float p = 0;
  for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

// Index of the last sample that is not silence, or -1.
long lastSound(const std::vector<float>& s) {
  // The test comes before the decrement, so the body sees size - 1 down to 0 and an empty vector
  // skips the loop; an unsigned index could not count down with i >= 0.
  for (std::size_t i = s.size(); i-- > 0;)
    if (std::fabs(s[i]) > kSilence) return static_cast<long>(i);
  return -1;
}

// Seconds to a whole number of samples, rounded down: 0.25 s is 11025.
int frames(double seconds) { return static_cast<int>(seconds * kRate); }

void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A 16-bit stereo WAV at 22050 Hz: the loader must bring it to mono 44100.
std::string stereoWav(double seconds) {
  const std::uint32_t rate = 22050, count = static_cast<std::uint32_t>(seconds * rate);
  std::string b;
  // Copies the number's bytes as they lie in memory, which is the order a WAV wants on a
  // little-endian machine.
  auto u32 = [&](std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); };
  b += "RIFF";
  // The size that follows "RIFF" leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for
  // the format chunk and 8 for the data header make 36, plus 4 bytes for each stereo frame. For
  // 0.1 s that is 2205 frames and 36 + 8820 = 8856.
  u32(36 + count * 4);
  b += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  b += "data";
  u32(count * 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto v = static_cast<std::int16_t>(10000 * std::sin(2 * 3.14159265358979 * 300 * i / rate));
    // Left and right get the same value, so bringing the clip to mono keeps the wave as it is.
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v));
  }
  return b;
}

// Sustain and decay add up to 0.1 s, the length the scene-data case expects. The same object is
// written to beep.json and later rendered directly, so the loaded clip can be compared sample for
// sample.
const Json kBeep = {{"wave", "square"}, {"frequency", 660}, {"sustain", 0.05}, {"decay", 0.05}, {"volume", 0.4}};

// Gives each case its own assets folder, a fresh runtime and a loopback output. An ASSERT that
// fails in SetUp keeps the case's body from running, but TearDown still runs.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps test processes running at the same time apart, and the counter does the
    // same for cases within one process. The folder is then cleared in case an earlier process had
    // the same id.
    dir_ = fs::temp_directory_path() /
           ("kage-audio-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    writeFile(dir_ / "assets/sounds/beep.json", kBeep.dump());
    writeFile(dir_ / "assets/sounds/pcm.wav", stereoWav(0.1));
    // The misspelt key is deliberate: the file is valid JSON, so the refusal has to come from the
    // synthesiser's check of parameter names.
    writeFile(dir_ / "assets/sounds/bad.json", R"({"wave": "square", "sustian": 0.1})");
    Log::clear();
    runtime_ = std::make_unique<Runtime>(Runtime::Options{dir_ / "assets", dir_ / "data"});
    // The mixer's own sums, sample for sample: the limiter's look-ahead
    // would shift them by a millisecond (audio_mix_test.cpp hears it on).
    ASSERT_EQ(Audio::start(Audio::Mode::Loopback, Audio::Limiter::Off), Audio::Mode::Loopback);
  }
  void TearDown() override {
    // The runtime holds the objects and their sources, so it goes before the output they play on.
    runtime_.reset();
    Audio::stop();
    fs::remove_all(dir_);
  }

  // The returned source belongs to an object in the runtime, so the reference is good until that
  // object is removed or the runtime is reset. The source keeps a pointer to the clip, which the
  // clips made above outlive.
  AudioSource& source(const std::string& name, const AudioClip& clip) {
    auto& s = runtime_->createObject(name).add<AudioSource>();
    s.setClip(&clip);
    return s;
  }

  fs::path dir_;
  std::unique_ptr<Runtime> runtime_;
};

// ---- What is heard ------------------------------------------------------

enum class How { Play, OneShot, PlayAt };

struct HeardCase {
  const char* name;
  How how;
  float listener;
  float volume;  // the source's volume (playAt: its own volume)
  float expectedPeak;  // of a 0.4 square at full scale
};

TEST_F(AudioTest, EveryWayOfPlayingIsHeardAtItsVolumeAndTheListenerSilencesAll) {
  const HeardCase cases[] = {
      {"a source's clip", How::Play, 1, 1, 0.4f},
      {"a source at half volume", How::Play, 1, 0.5f, 0.2f},
      {"a one-shot", How::OneShot, 1, 1, 0.4f},
      {"a free-standing one-shot", How::PlayAt, 1, 1, 0.4f},
      {"a source under a muted listener", How::Play, 0, 1, 0},
      {"a one-shot under a muted listener", How::OneShot, 0, 1, 0},
      {"a free-standing one-shot under a muted listener", How::PlayAt, 0, 1, 0},
      {"a source at volume 0", How::Play, 1, 0, 0},
  };
  for (const HeardCase& c : cases) {
    SCOPED_TRACE(c.name);
    Audio::setListenerVolume(c.listener);
    AudioSource& s = source(c.name, squareClip());
    // For PlayAt the case's volume goes to the call itself and this source is never played, so its
    // own volume stays at 1.
    s.setVolume(c.how == How::PlayAt ? 1 : c.volume);
    if (c.how == How::Play) s.Play();
    if (c.how == How::OneShot) s.PlayOneShot(&squareClip(), 1);
    if (c.how == How::PlayAt) Audio::playAt(&squareClip(), {3, 1}, c.volume);
    // 0.1 s is half of the 0.2 s clip, so the whole window lies inside the sound.
    auto heard = Audio::render(frames(0.1));
    EXPECT_NEAR(peak(heard), c.expectedPeak, 0.01f);
    s.Stop();
    // Stop reaches this source alone, while a playAt sound belongs to no object here. Rendering
    // 0.25 s outlasts the 0.2 s clip, so nothing leaks into the next case's peak.
    Audio::render(frames(0.25));  // let every sound end before the next case
  }
}

TEST_F(AudioTest, OneShotsOverlapInsteadOfCuttingEachOtherOff) {
  AudioSource& s = source("Player", squareClip());
  s.PlayOneShot(&squareClip(), 1);
  s.PlayOneShot(&squareClip(), 1);
  // Both one-shots start at the same sample and so add up in step: 0.4 + 0.4 = 0.8. Had the second
  // cut off the first, the peak would stay at 0.4.
  EXPECT_NEAR(peak(Audio::render(frames(0.1))), 0.8f, 0.02f);
  // Play over a one-shot plays both too.
  Audio::render(frames(0.2));
  // By now 0.3 s have been rendered and the first pair, 0.2 s long, is over. The new peak is 0.5 x
  // 0.4 from the one-shot plus 0.4 from the clip, 0.6.
  s.PlayOneShot(&squareClip(), 0.5f);
  s.Play();
  EXPECT_NEAR(peak(Audio::render(frames(0.1))), 0.6f, 0.02f);
}

// ---- Pitch, loop, restart ----------------------------------------------

TEST_F(AudioTest, PitchChangesHowLongAClipPlaysAndIsKeptInRange) {
  struct Case {
    // The pitch asked for and the pitch the source reports after holding it between 0.1 and 3.
    // Zero-ward and negative values end at 0.1, so a clip never stands still or runs backwards.
    float pitch, effective;
  } const cases[] = {{1, 1}, {2, 2}, {0.5f, 0.5f}, {3, 3}, {10, 3}, {0.01f, 0.1f}, {-1, 0.1f}};
  const double length = squareClip().duration();
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    AudioSource& s = source("Pitched", squareClip());
    s.setPitch(c.pitch);
    EXPECT_FLOAT_EQ(s.pitch(), c.effective);
    if (c.effective < 0.4f) continue;  // a tenth of the pitch would take two seconds to hear out
    s.Play();
    auto heard = Audio::render(frames(length / c.effective + 0.1));
    double expected = length / c.effective * kRate;
    // The square has no zero samples, so the last sound marks the clip's end. At pitch 2 the 0.2 s
    // clip lasts 0.1 s, or 4410 samples, and the check allows 1% plus 8, about 52 samples either
    // way.
    EXPECT_NEAR(static_cast<double>(lastSound(heard)), expected, expected * 0.01 + 8);
    EXPECT_FALSE(s.isPlaying());
  }
}

TEST_F(AudioTest, ALoopingSourceGoesOnPastItsClipAndAnOtherStops) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "not looping");
    AudioSource& s = source("Music", squareClip());
    s.setLoop(loop);
    s.Play();
    // Three and a half lengths are 0.7 s, which ends in the middle of the fourth pass of a looping
    // source. One that does not loop fell silent at 0.2 s, well before the last tenth of a second
    // that is measured.
    auto heard = Audio::render(frames(squareClip().duration() * 3.5));
    std::size_t lastTenth = heard.size() - static_cast<std::size_t>(frames(0.1));
    EXPECT_EQ(peak(heard, lastTenth) > 0.3f, loop);
    EXPECT_EQ(s.isPlaying(), loop);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // The first 64 samples, about 1.5 ms, are left out of the measurement, which allows for a
    // short tail after Stop.
    EXPECT_LT(peak(Audio::render(frames(0.05)), 64), kSilence) << "Stop silences at once";
  }
}

TEST_F(AudioTest, PlayingAPlayingSourceStartsItOverFromTheBeginning) {
  AudioSource& s = source("Theme", chirpClip());
  s.Play();
  auto first = Audio::render(2000);
  auto onwards = Audio::render(3000);
  s.Play();
  auto again = Audio::render(2000);
  // Without the restart the source would be 5000 samples in, somewhere else
  // in the sweep altogether.
  float differsFromOnwards = 0, differsFromFirst = 0;
  // The match with the first stretch is what proves the restart. The difference from the samples
  // that followed it shows that two places in the sweep can be told apart, so the match means
  // something.
  for (std::size_t i = 0; i < 2000; ++i) {
    differsFromOnwards = std::max(differsFromOnwards, std::fabs(again[i] - onwards[i]));
    differsFromFirst = std::max(differsFromFirst, std::fabs(again[i] - first[i]));
  }
  EXPECT_GT(differsFromOnwards, 0.1f);
  EXPECT_LT(differsFromFirst, 1e-3f);
  EXPECT_TRUE(s.isPlaying());
  // A restart counts as a sound played, so the record holds both Play calls.
  EXPECT_EQ(runtime_->soundsPlayed().size(), 2u);
}

// ---- Objects that go away -------------------------------------------------

TEST_F(AudioTest, OnlyAFreeStandingOneShotOutlivesItsObject) {
  struct Case {
    const char* name;
    How how;
    bool heardAfterRemoval;
  } const cases[] = {
      {"free-standing one-shot", How::PlayAt, true},
      {"one-shot on the object's source", How::OneShot, false},
      {"the object's own clip", How::Play, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& coin = runtime_->createObject("Coin");
    coin.setPosition({4, 2});
    auto& s = coin.add<AudioSource>();
    s.setClip(&chirpClip());
    if (c.how == How::Play) s.Play();
    if (c.how == How::OneShot) s.PlayOneShot(&chirpClip(), 1);
    if (c.how == How::PlayAt) Audio::playAt(&chirpClip(), coin.position(), 1);
    EXPECT_GT(peak(Audio::render(1000)), 0.3f);
    // The object is looked up only after a full frame has followed the removal, and the case goes
    // on only once it is gone.
    runtime_->remove(coin);
    runtime_->frame();
    ASSERT_EQ(runtime_->find("Coin"), nullptr);
    // With the 1000 samples before the removal this reaches sample 5000 of a clip of 17640, so
    // silence here cannot be the clip's natural end.
    auto after = Audio::render(4000);
    EXPECT_EQ(peak(after, 64) > 0.3f, c.heardAfterRemoval);
    // One whole clip length more lets the surviving playAt sound finish before the next case.
    Audio::render(frames(chirpClip().duration()));
  }
}

// ---- The record of sounds played -----------------------------------------

TEST_F(AudioTest, EverySoundPlayedIsRecordedWithItsObjectVolumeAndFrame) {
  // Two frames run first, so the frame number expected in the records is 2 and cannot be mistaken
  // for a counter still at zero.
  runtime_->frame();
  runtime_->frame();
  Object& parent = runtime_->createObject("Player");
  auto& s = runtime_->createObject("Voice", &parent).add<AudioSource>();
  s.setClip(&squareClip());
  s.setVolume(0.8f);
  s.Play();
  s.PlayOneShot(&chirpClip(), 0.5f);
  Audio::playAt(&chirpClip(), {1, 2}, 0.5f);
  s.setClip(nullptr);
  s.Play();  // no clip: nothing plays, nothing is recorded

  const auto& played = runtime_->soundsPlayed();
  ASSERT_EQ(played.size(), 3u);
  // An object is recorded by its path from the root. The one-shot's volume is the source's times
  // its own, 0.8 x 0.5 = 0.4, while playAt has no object and no source volume to multiply by.
  struct Expected {
    const char* clip;
    const char* object;
    float volume;
  } const expected[] = {{"test-square", "Player/Voice", 0.8f}, {"test-chirp", "Player/Voice", 0.4f},
                        {"test-chirp", "", 0.5f}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(played[i].clip, expected[i].clip);
    EXPECT_EQ(played[i].object, expected[i].object);
    EXPECT_FLOAT_EQ(played[i].volume, expected[i].volume);
    EXPECT_EQ(played[i].frame, 2);
    EXPECT_DOUBLE_EQ(played[i].time, runtime_->time().now());
  }
}

// ---- Modes ------------------------------------------------------------------

TEST_F(AudioTest, SilentModeStillPlaysEverythingOnItsOwnClock) {
  // Replaces the loopback output the fixture started; the cases may switch modes without calling
  // stop first.
  ASSERT_EQ(Audio::start(Audio::Mode::Silent), Audio::Mode::Silent);
  AudioSource& once = source("Once", squareClip());
  AudioSource& looped = source("Looped", squareClip());
  looped.setLoop(true);
  once.setPitch(2);
  once.Play();
  looped.Play();
  once.PlayOneShot(&chirpClip(), 1);
  Audio::playAt(&chirpClip(), {}, 1);
  Audio::setListenerVolume(0.5f);
  EXPECT_FLOAT_EQ(Audio::listenerVolume(), 0.5f);
  EXPECT_EQ(runtime_->soundsPlayed().size(), 4u);

  // At pitch 2 the clip lasts 0.1 s. This step reaches 0.07 s, the render below 0.09 s, and the
  // last advance 0.11 s, just past the end. The one-shot on the same source would last 0.2 s even
  // at double speed, so isPlaying speaks for the source's own clip and not for its one-shots.
  Audio::advance(squareClip().duration() / 2 - 0.03);
  EXPECT_EQ(peak(Audio::render(frames(0.02))), 0) << "rendering moves the clock on too, in silence";
  EXPECT_TRUE(once.isPlaying());
  Audio::advance(0.02);
  EXPECT_FALSE(once.isPlaying()) << "at pitch 2 the clip ends in half its length";
  EXPECT_TRUE(looped.isPlaying());
  looped.Stop();
  EXPECT_FALSE(looped.isPlaying());
}

TEST_F(AudioTest, StartingAndStoppingAgainLeavesAWorkingOutput) {
  AudioSource& s = source("Again", squareClip());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The first round starts over an output that is already running, the later ones after a stop.
    // The source is the same throughout and has to work with each new output.
    ASSERT_EQ(Audio::start(Audio::Mode::Loopback), Audio::Mode::Loopback);
    EXPECT_FALSE(s.isPlaying()) << "a new output starts with nothing playing";
    Audio::setListenerVolume(0.25f);
    s.Play();
    // Listener 0.25 times the square's 0.4 gives 0.1. Each round sets the listener again because
    // stop puts it back to 1.
    EXPECT_NEAR(peak(Audio::render(2000)), 0.1f, 0.01f);
    Audio::stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FLOAT_EQ(Audio::listenerVolume(), 1) << "stop resets the listener";
  }
}

TEST_F(AudioTest, WithoutASoundCardTheDeviceModeWarnsOnceAndRunsSilent) {
  Log::clear();
  Audio::Mode got = Audio::start(Audio::Mode::Device);
  // The outcome depends on the machine: where a device opens there is no fallback to test, and the
  // skip leaves the case here.
  if (got == Audio::Mode::Device) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_EQ(got, Audio::Mode::Silent);
  EXPECT_EQ(Log::count(LogLevel::Warning), 1);
  EXPECT_TRUE(Log::contains(LogLevel::Warning, "silent"));
  AudioSource& s = source("Quiet", squareClip());
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(runtime_->soundsPlayed().size(), 1u);
}

// ---- Synthesis --------------------------------------------------------------

TEST(Synth, TheSameParametersAlwaysGiveTheSameSamples) {
  const char* cases[] = {
      R"({"wave": "square", "frequency": 660, "sustain": 0.05, "decay": 0.05, "duty": 0.3, "dutySweep": 2})",
      R"({"wave": "saw", "frequency": 300, "slide": -24, "attack": 0.01, "decay": 0.2})",
      R"({"wave": "sine", "frequency": 880, "vibrato": {"depth": 0.5, "rate": 8}, "decayCurve": 2})",
      R"({"wave": "triangle", "arpeggio": [{"time": 0.05, "semitones": 7}], "punch": 0.5})",
      R"({"wave": "noise", "frequency": 80, "lowpass": 2000, "decay": 0.3})",
      R"({"layers": [{"wave": "noise", "highpass": 3000}, {"wave": "sine", "delay": 0.05}]})",
      R"({"type": "music", "tempo": 240, "tracks": [
           {"wave": "square", "notes": [["C5", 1], [null, 1], [["E4", "G4"], 2], [72, 1]]},
           {"wave": "noise", "notes": [["C8", 0.5], ["r", 0.5]]}]})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const Json params = Json::parse(text);
    auto a = Synth::render(params);
    auto b = Synth::render(params);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    // Two silent renders would also be equal, so at least one sample must pass 1000 of 32767.
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](std::int16_t s) { return std::abs(s) > 1000; }));
  }
}

TEST(Synth, LengthsFollowTheEnvelopeOrTheLongestTrack) {
  // A single sound lasts attack + sustain + decay, 0.6 s in the first case. Layers last until the
  // latest one ends: 0.3 of delay + 0.2 = 0.5 s. Music lasts as long as its longest track: 8 beats
  // of half a second are 4 s.
  struct Case {
    const char* params;
    double seconds;
  } const cases[] = {
      {R"({"attack": 0.1, "sustain": 0.2, "decay": 0.3})", 0.6},
      {R"({"layers": [{"decay": 0.1}, {"delay": 0.3, "sustain": 0.2, "decay": 0}]})", 0.5},
      // 120 beats a minute: the four-beat bass repeats under the eight-beat tune.
      {R"({"type": "music", "tempo": 120, "tracks": [
            {"notes": [["C5", 4], ["D5", 4]]}, {"notes": [["C3", 2], ["G2", 2]]}]})",
       4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(Synth::render(Json::parse(c.params)).size(), static_cast<std::size_t>(std::lround(c.seconds * kRate)));
  }
}

// A piece in sections is the same piece as its tracks written out: each
// instrument's parts one after the other in the order of the form, a
// shorter part repeated (its last note cut) to its section's length, and a
// rest where an instrument has no part.
TEST(Synth, SectionsAreTheirTracksWrittenOut) {
  // Section A is 4 beats long, set by the lead, so the bass's 1.5 beats are played as 1.5, 1.5 and
  // a last note cut to 1. B has no lead part and gives the lead 2 beats of rest. The form A, B, A
  // makes 4 + 2 + 4 = 10 beats.
  const Json sections = Json::parse(R"({"type": "music", "tempo": 120,
      "instruments": {"bass": {"wave": "triangle"}, "lead": {"wave": "square", "volume": 0.2}},
      "sections": {"A": {"lead": [["C5", 1], ["E5", 1], ["G5", 2]], "bass": [["C3", 1.5]]},
                   "B": {"bass": [["F2", 2]]}},
      "form": ["A", "B", "A"]})");
  const Json tracks = Json::parse(R"({"type": "music", "tempo": 120, "tracks": [
      {"wave": "triangle", "notes": [["C3", 1.5], ["C3", 1.5], ["C3", 1], ["F2", 2], ["C3", 1.5], ["C3", 1.5], ["C3", 1]]},
      {"wave": "square", "volume": 0.2, "notes": [["C5", 1], ["E5", 1], ["G5", 2], [null, 2], ["C5", 1], ["E5", 1], ["G5", 2]]}]})");
  const auto a = Synth::render(sections);
  EXPECT_EQ(a.size(), static_cast<std::size_t>(5 * kRate));  // 10 beats at 2 a second
  EXPECT_EQ(a, Synth::render(tracks));
}

TEST(Synth, MusicEndsSilentSoThatItLoopsWithoutAClick) {
  // Even notes held for their whole slot with no release fade out in it.
  const Json music = Json::parse(R"({"type": "music", "tempo": 150, "tracks": [
      {"wave": "square", "gate": 1, "release": 0, "notes": [["A4", 1], ["C5", 1]]},
      {"wave": "saw", "attack": 0, "notes": [["A2", 2]]}]})");
  auto s = Synth::render(music);
  ASSERT_FALSE(s.empty());
  EXPECT_LT(std::abs(s.back()), 100);
  EXPECT_LT(std::abs(s.front()), 100);
  // And a note really sounds in between.
  EXPECT_GT(std::abs(s[s.size() / 4]), 1000);
}

TEST(Synth, NoiseDependsOnItsSeed) {
  EXPECT_NE(Synth::render(Json::parse(R"({"wave": "noise", "seed": 1})")),
            Synth::render(Json::parse(R"({"wave": "noise", "seed": 2})")));
}

TEST(Synth, BadParametersAreRefusedByName) {
  struct Case {
    const char* params;
    // Text that must appear in the error, mostly the name of the faulty key, so that whoever wrote
    // the parameter file can find the mistake.
    const char* mentions;
  } const cases[] = {
      {R"({"wave": "square", "sustian": 0.1})", "sustian"},
      {R"({"wave": "sqaure"})", "wave"},
      {R"({"frequency": -5})", "frequency"},
      {R"({"sustain": 0, "decay": 0})", "no time"},
      {R"({"sustain": 29, "decay": 29})", "longest"},
      {R"({"type": "speech"})", "type"},
      {R"({"seed": "x"})", "seed"},
      {R"({"vibrato": {"depth": 1, "speed": 3}})", "speed"},
      {R"({"type": "music", "tracks": [{"notes": [["H4", 1]]}]})", "note 0"},
      {R"({"type": "music", "tracks": [{"notes": [["C4", 0]]}]})", "beats"},
      {R"({"type": "music", "tracks": [{"notes": []}]})", "notes"},
      {R"({"type": "music", "tempo": 20, "tracks": [{"notes": [["C4", 64]]}]})", "longest"},
      {R"({"layers": []})", "layers"},
      {R"([1, 2])", "object"},
      {R"({"type": "music", "instruments": {"a": {}}, "sections": {"A": {"a": [["C4", 1]]}}, "form": ["B"]})",
       "\"form\" entry 0 names no section"},
      {R"({"type": "music", "instruments": {"a": {}}, "sections": {"A": {"b": [["C4", 1]]}}, "form": ["A"]})",
       "a part for no instrument, \"b\""},
      {R"({"type": "music", "instruments": {"a": {"notes": []}}, "sections": {"A": {"a": [["C4", 1]]}}, "form": ["A"]})",
       "takes its notes from the sections"},
      {R"({"type": "music", "instruments": {"a": {}}, "sections": {"A": {"a": [["C4", 1]]}}})", "\"form\""},
      {R"({"type": "music", "instruments": {"a": {"wave": "sqaure"}}, "sections": {"A": {"a": [["C4", 1]]}}, "form": ["A"]})",
       "wave"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    try {
      Synth::render(Json::parse(c.params));
      // Reached only when render did not throw. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const SynthError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(Synth, NoteNames) {
  struct Case {
    const char* name;
    // The note number expected, from 0 for C-1 to 127 for G9, with -1 for text that is no note. A9
    // would be 129 and is refused; so are a missing octave, a lower-case letter and a two-digit
    // octave.
    int midi;
  } const cases[] = {{"A4", 69}, {"C4", 60}, {"C#4", 61}, {"Db4", 61}, {"Bb3", 58}, {"C-1", 0},
                     {"G9", 127}, {"A9", -1}, {"H2", -1}, {"A", -1},   {"c4", -1},  {"C44", -1}};
  for (const auto& c : cases) EXPECT_EQ(Synth::noteNumber(c.name), c.midi) << c.name;
}

// ---- Clips in scene data ----------------------------------------------------

struct Context : LoadContext {
  explicit Context(fs::path a) : dir(std::move(a)) {}
  // The three lookups find nothing, since loading a clip by name needs no more than the assets
  // folder.
  Object* object(std::string_view) const override { return nullptr; }
  const Template* templateNamed(std::string_view) const override { return nullptr; }
  int layerNamed(std::string_view) const override { return -1; }
  // Hands out a reference to the context's own copy of the path, so the context must outlive its
  // use.
  const fs::path& assets() const override { return dir; }
  fs::path dir;
};

TEST_F(AudioTest, SceneDataNamesClipsAndAMissingOneIsAnErrorNamingIt) {
  Context ctx(dir_ / "assets");
  struct Case {
    Json value;
    const char* error;  // nullptr: loads
    double seconds;     // of the clip loaded
  } const cases[] = {
      {"beep", nullptr, 0.1},
      {"pcm", nullptr, 0.1},  // a WAV, brought to mono 44100
      {nullptr, nullptr, 0},
      {"nosuch", "\"nosuch\"", 0},
      {"bad", "sustian", 0},
      {"../sounds/beep", "not a sound clip name", 0},
      {5, "name of a sound clip", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // Starts at a real clip, so the null case shows that loading null clears the pointer and does
    // not just leave it alone.
    const AudioClip* clip = &squareClip();
    try {
      Codec<const AudioClip*>::load(clip, c.value, ctx);
      // Reached only when the load did not throw, so a case that expects an error fails here. Null
      // then leaves the loop early because there is no clip to examine.
      EXPECT_EQ(c.error, nullptr) << "accepted";
      if (c.value.is_null()) {
        EXPECT_EQ(clip, nullptr);
        EXPECT_EQ(toJson(clip), Json(nullptr));
        continue;
      }
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->name(), c.value.get<std::string>());
      EXPECT_EQ(clip->sampleRate(), kRate);
      // The margin of 2 ms, about 88 samples, leaves room for the WAV's conversion from 22050 Hz.
      EXPECT_NEAR(clip->duration(), c.seconds, 0.002);
      EXPECT_EQ(toJson(clip), c.value);
    } catch (const FieldError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  // Made once: every later use is the same clip, with the synthesiser's samples.
  const AudioClip* beep = Audio::clip("beep");
  // Comparing addresses, not contents, shows that the lookup by name alone and the one with a
  // folder share a single clip.
  EXPECT_EQ(beep, &Audio::clip("beep", dir_ / "assets"));
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->samples(), Synth::render(kBeep));
  Log::clear();
  // Asked for from code, a missing clip gives a null pointer and a logged error, where the same
  // name in scene data throws a FieldError.
  EXPECT_EQ(Audio::clip("nosuch"), nullptr);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "nosuch"));
}

TEST_F(AudioTest, ASceneSourceLoadsItsFieldsInRangeAndPlaysOnAwake) {
  // The scene comes from the fixtures folder, but its clip name is looked up in the runtime's own
  // assets, where SetUp wrote beep.json.
  ASSERT_TRUE(runtime_->loadSceneFileNow(fs::path(KAGE_FIXTURES) / "audio_source.json")) << runtime_->lastError();
  Object* speaker = runtime_->find("Speaker");
  ASSERT_NE(speaker, nullptr);
  auto* s = speaker->get<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip(), nullptr);
  EXPECT_EQ(s->clip()->name(), "beep");
  EXPECT_FLOAT_EQ(s->pitch(), AudioSource::kMaxPitch);
  EXPECT_FLOAT_EQ(s->volume(), 1);
  EXPECT_TRUE(s->loop());
  // No frame has run since the load, so playing on awake happens within the load itself.
  EXPECT_TRUE(s->isPlaying());
  ASSERT_EQ(runtime_->soundsPlayed().size(), 1u);
  EXPECT_EQ(runtime_->soundsPlayed()[0].object, "Speaker");
  EXPECT_GT(peak(Audio::render(2000)), 0.3f);

  EXPECT_FALSE(runtime_->loadSceneFileNow(fs::path(KAGE_FIXTURES) / "audio_missing_clip.json"));
  EXPECT_NE(runtime_->lastError().find("\"nosuch\""), std::string::npos) << runtime_->lastError();
  EXPECT_NE(runtime_->find("Speaker"), nullptr) << "a scene that fails to load leaves the old one running";
}

}  // namespace
}  // namespace kage
