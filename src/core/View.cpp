#include "core/View.h"

#include "core/Runtime.h"

namespace kage {

View* View::main(const Runtime& runtime) { return runtime.findComponent<View>(); }

}  // namespace kage
