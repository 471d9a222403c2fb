/*
 * Finds the loopback functions at run time, opens a device and gives it a float context, mono if
 * supported and stereo otherwise. The steps depend on each other, and a failure returns at once
 * with its reason, leaving what was already opened in the caller's struct.
 */
#include "audio/Loopback.h"

#include <AL/alext.h>

namespace kage {

std::string openLoopback(int sampleRate, Loopback& out) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return "OpenAL has no loopback device";
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  out.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !supported || !out.render) return "OpenAL has no loopback device";
  out.device = open(nullptr);
  if (!out.device) return "the loopback device did not open";
  // The format has to be settled before the context is created, because the attributes below ask
  // for it. Code that reads the rendered samples must use this channel count.
  out.channels = supported(out.device, sampleRate, ALC_MONO_SOFT, ALC_FLOAT_SOFT) ? 1 : 2;
  if (out.channels == 2 && !supported(out.device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
    return "the loopback device mixes no float format";
  // Pairs of name and value, ended by the single 0 that OpenAL looks for.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               out.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               0};
  out.context = alcCreateContext(out.device, attributes);
  if (!out.context) return "the loopback device refused a context";
  return "";
}

}  // namespace kage
