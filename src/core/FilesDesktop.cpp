/*
 * Supplies a persistFile with no work to do after replacement.
 */
#include "core/Files.h"

namespace kage {

void persistFile(const std::filesystem::path&) {}

}  // namespace kage
