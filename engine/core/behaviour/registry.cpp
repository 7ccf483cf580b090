/*
 * Builds behaviours by class name, giving null for an unknown one, and restores class-wide values
 * to what they held when registered.
 */
#include "engine/core/behaviour/registry.h"

namespace engine {

std::unique_ptr<Behaviour> Registry::make(const std::string& className) const {
    auto it = factories_.find(className);
    return it == factories_.end() ? nullptr : it->second();
}

void Registry::resetClassValues() const {
    for (const auto& entry : values_) {
        const ClassValue& value = entry.second;
        // Pointer and start value were stored from one type, so std::get matches.
        std::visit(
            [&value](auto* p) {
                using V = std::remove_pointer_t<decltype(p)>;
                *p = std::get<V>(value.initial);
            },
            value.ptr);
    }
}

}  // namespace engine
