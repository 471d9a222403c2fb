#include "core/Files.h"

namespace kage {

void persistFiles() {}

}  // namespace kage
