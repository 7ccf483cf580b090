#pragma once
// Shared helpers for game tests that drive the real scenes through the headless runner.
#include <string>

#include <gtest/gtest.h>

#include "tools/headless_runner/runner.h"

namespace test {

// A run of the real content at 60 fps with a fixed seed.
inline headless::Options options(int scene, uint64_t seed = 1, engine::ScreenSize screen = {1080, 1920}) {
    headless::Options o;
    o.scene = scene;
    o.seed = seed;
    o.screen = screen;
    return o;
}

// Object by name, active or not; adds a failure when it is missing.
inline engine::SceneObject* object(headless::Run& run, const std::string& name) {
    engine::SceneObject* o = run.world().findAny(name);
    if (!o) ADD_FAILURE() << "no object " << name;
    return o;
}

inline std::string text(headless::Run& run, const std::string& name) {
    engine::SceneObject* o = run.world().findAny(name);
    return o && o->label() ? o->label()->text : std::string("<no label " + name + ">");
}

}  // namespace test
