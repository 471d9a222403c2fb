// Sound synthesis: the game's clips are made at load time from small
// parameter files (assets/sounds/NAME.json) instead of being shipped as
// recordings. The same parameters always give the same samples, noise
// included, so a clip can be compared sample for sample between runs.
//
// Two kinds of file. An effect, in the manner of the classic retro sound
// generators: one voice, or several layered voices.
//
//   { "wave": "square",        square (default), saw, sine, triangle, noise
//     "frequency": 440,        start pitch in Hz (for noise: its brightness)
//     "slide": -12,            pitch slide, semitones per second
//     "arpeggio": [{"time": 0.08, "semitones": 7}, ...],
//                              pitch jumps (from the start pitch) at set times
//     "vibrato": {"depth": 0.3, "rate": 6},   depth in semitones, rate in Hz
//     "duty": 0.5, "dutySweep": 0,            square only; sweep per second
//     "attack": 0, "sustain": 0.1, "decay": 0.2, "decayCurve": 1,
//                              seconds; the decay falls as (1 - x)^decayCurve
//     "punch": 0,              extra level at the start of the sustain, 0-1
//     "lowpass": 8000, "highpass": 100,        optional two-pole filters, Hz
//     "volume": 0.5,           0-1
//     "delay": 0,              when the voice starts, within a layered sound
//     "seed": 7 }              optional; by default derived from the file
//
//   { "layers": [ VOICE, VOICE, ... ], "volume": 1, "seed": 7 }
//
// A piece of music, rendered to a clip exactly as long as its longest track
// (tracks that are shorter repeat), so that a looping source plays it
// without a seam: every note ends its release inside its own slot, and every
// note fades in and out over at least 2 ms, so none starts or ends in a click.
//
//   { "type": "music", "tempo": 120, "volume": 1,
//     "tracks": [
//       { "wave": "triangle", "volume": 0.3, "duty": 0.5, "transpose": 0,
//         "attack": 0.01, "decay": 0.1, "level": 0.7, "release": 0.05,
//         "gate": 0.85,          the part of its slot a note sounds
//         "vibrato": {...}, "lowpass": ..., "highpass": ...,
//         "notes": [["C5", 1], ["Eb5", 0.5], [null, 0.5], [67, 2],
//                   [["C4", "E4", "G4"], 2]] } ] }
//
// A note is [pitch, beats]: a name ("C4", "F#3", "Bb2"; A4 is 440 Hz), a
// MIDI number, a list of those (a chord), or null / "r" for a rest.
//
// A longer piece is written in sections instead of tracks: instruments (a
// track's settings, without notes), sections of parts (an instrument's
// notes in that section) and the form that strings the sections together.
// Within a section a shorter part repeats to the length of the longest; an
// instrument with no part in a section rests through it.
//
//   { "type": "music", "tempo": 132,
//     "instruments": { "lead": { "wave": "square", ... }, "bass": {...} },
//     "sections": { "A": { "lead": [notes], "bass": [notes] },
//                   "B": { "bass": [notes] } },
//     "form": ["A", "B", "A"] }
//
// Unknown keys and out-of-range values are refused with a SynthError that
// names them: a typing mistake in a sound file should not pass in silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace kage {

struct SynthError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Synth {
 public:
  static constexpr int kSampleRate = 44100;
  // Raised whenever the same parameters would render other samples: kept
  // clips made by an older synthesiser are then made again (ClipCache.h).
  static constexpr int kVersion = 2;

  // Checks the parameters as render() does and returns how many samples it
  // would make; music is measured without being rendered.
  static std::size_t length(const nlohmann::json& params, int sampleRate = kSampleRate);
  // A piece of music ("type": "music"), the long kind of sound.
  static bool isMusic(const nlohmann::json& params);

  // 16-bit mono samples of the sound the parameters describe.
  static std::vector<std::int16_t> render(const nlohmann::json& params, int sampleRate = kSampleRate);

  // The MIDI number of a note name ("A4" is 69), or -1 when it is not one.
  static int noteNumber(std::string_view name);
};

}  // namespace kage
