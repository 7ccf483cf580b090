// Page hooks only the browser tests use: the round's recording and the state it has reached, and a
// recording made elsewhere played through this build. The shipped page has none of them
// (no_test_hooks.cpp), and so no round replay in its wasm.
#pragma once

namespace engine {
class Engine;
}

namespace webtest {

void installTestHooks(engine::Engine& engine, const char* contentDir);

}  // namespace webtest
