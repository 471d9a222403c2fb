// The headless script loader: the input is a script file. Anything but a
// list of good steps must end as one ScriptError.
#include "FuzzTarget.h"
#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = kage::fuzz::scratch() / "script.json";
  kage::fuzz::writeFile(file, kage::fuzz::bytes(data, size));
  try {
    kage::readScript(file);
  } catch (const kage::ScriptError&) {
  }
  return 0;
}
