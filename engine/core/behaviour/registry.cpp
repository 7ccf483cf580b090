/*
 * Builds behaviours by class name and resets, saves and restores the registered class-wide values
 * through their pointers. A snapshot holds no names: values match by position in the sorted map,
 * so nothing may be registered between taking and restoring it.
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
        // The get cannot throw, since addClassValue() fills both variants from the same type.
        std::visit(
            [&value](auto* p) {
                using V = std::remove_pointer_t<decltype(p)>;
                *p = std::get<V>(value.initial);
            },
            value.ptr);
    }
}

Registry::Snapshot Registry::snapshotClassValues() const {
    Snapshot out;
    for (const auto& entry : values_) std::visit([&out](auto* p) { out.emplace_back(*p); }, entry.second.ptr);
    return out;
}

void Registry::restoreClassValues(const Snapshot& snapshot) const {
    size_t i = 0;
    for (const auto& entry : values_) {
        if (i >= snapshot.size()) return;
        std::visit(
            [&](auto* p) {
                using V = std::remove_pointer_t<decltype(p)>;
                // A slot of another type is skipped, leaving that value alone.
                if (auto* v = std::get_if<V>(&snapshot[i])) *p = *v;
            },
            entry.second.ptr);
        ++i;
    }
}

}  // namespace engine
