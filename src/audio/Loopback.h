// The loopback device: OpenAL mixing into memory instead of a speaker, for
// headless runs and tests. OpenAL Soft has one (ALC_SOFT_loopback); the
// browser's OpenAL has none.
#pragma once

#include <AL/alc.h>

#include <string>

namespace kage {

struct Loopback {
  using Render = void (*)(ALCdevice* device, ALCvoid* buffer, ALCsizei frames);

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  Render render = nullptr;
  int channels = 1;  // float samples, mono where the device mixes it
};

// Opens a loopback device with a context at `sampleRate`. Returns "" or why
// it could not, leaving `out` holding whatever did open, for closing.
std::string openLoopback(int sampleRate, Loopback& out);

}  // namespace kage
