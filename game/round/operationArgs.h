#pragma once
// Reads the arguments of a fixture call on a round behaviour; bad text reads as the fallback.
#include <string>
#include <vector>

#include "engine/core/format/number_format.h"
#include "engine/core/scene/scene_object.h"

namespace game::round {

inline float argFloat(const std::vector<std::string>& args, size_t k, float fallback = 0) {
    if (k >= args.size()) return fallback;
    auto v = engine::parseDecimal(args[k]);
    return v ? static_cast<float>(*v) : fallback;
}

inline int argInt(const std::vector<std::string>& args, size_t k, int fallback = 0) {
    if (k >= args.size()) return fallback;
    auto v = engine::parseInteger(args[k]);
    return v ? static_cast<int>(engine::clampToInt32(*v)) : fallback;
}

inline bool argBool(const std::vector<std::string>& args, size_t k, bool fallback = false) {
    if (k >= args.size()) return fallback;
    return args[k] == "true" || args[k] == "1";
}

// The label on the object itself, or the first one below it.
inline engine::TextLabel* labelIn(engine::SceneObject* o) {
    if (!o) return nullptr;
    if (o->label()) return o->label();
    for (engine::SceneObject* c : o->children())
        if (engine::TextLabel* l = labelIn(c)) return l;
    return nullptr;
}

}  // namespace game::round
