// The saved-key reader: the input is the content of a key's file, read as
// each of the three types. A bad file gives the zero value and an error
// line, never more.
#include "FuzzTarget.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "services/SaveStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kage;
  static const bool ready = [] {
    Log::setEcho(false);
    SaveStore::setDirectory(fuzz::scratch().string());
    return true;
  }();
  (void)ready;
  constexpr const char* kKey = "Moedas";
  fuzz::writeFile(fuzz::scratch() / kKey, fuzz::bytes(data, size));
  SaveStore::loadInt(kKey, 7);
  SaveStore::loadBool(kKey, true);
  SaveStore::loadDateTime(kKey, DateTime::zero());
  Log::clear();
  return 0;
}
