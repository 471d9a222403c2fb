// The game-services record reader: the input is the content of
// gameservices.json, read by a client starting up. A bad file is set aside
// and the client starts afresh; a bad entry is left out.
#include <filesystem>

#include "FuzzTarget.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "services/GameServices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kage;
  namespace fs = std::filesystem;
  const fs::path dir = fuzz::scratch() / "data";
  static Runtime* runtime = [&] {
    Log::setEcho(false);
    fs::create_directories(fuzz::scratch() / "assets");
    return new Runtime(Runtime::Options{fuzz::scratch() / "assets", dir});
  }();
  (void)runtime;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  fuzz::writeFile(dir / GameServices::kFileName, fuzz::bytes(data, size));
  {
    GameServices client;
    client.initialize(GameServicesConfig{});
  }
  Log::clear();
  return 0;
}
