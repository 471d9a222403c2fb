#include "core/Files.h"

#include <emscripten.h>

#include <string>

namespace kage {
namespace {

// The page's script (web/pre.js) mounts the data directory on IndexedDB and
// writes files there.
EM_JS(void, persistInPage, (const char* path), {
  if (Module['kagePersistFile']) Module['kagePersistFile'](UTF8ToString(path));
});

}  // namespace

void persistFile(const std::filesystem::path& file) {
  const std::string path = file.string();
  persistInPage(path.c_str());
}

}  // namespace kage
