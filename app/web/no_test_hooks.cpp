/*
 * Satisfies main's call to installTestHooks while adding nothing to the page.
 */
#include "test_hooks.h"

namespace webtest {

void installTestHooks(engine::Engine&, const char*) {}

}  // namespace webtest
