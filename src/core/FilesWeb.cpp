#include "core/Files.h"

#include <emscripten.h>

namespace kage {

// The page's script (web/pre.js) mounts the data directory on IndexedDB and
// keeps one copy to it running at a time.
void persistFiles() {
  EM_ASM({
    if (Module.kagePersistFiles) Module.kagePersistFiles();
  });
}

}  // namespace kage
