#pragma once
// Which behaviour classes exist (for scene content) and which class-wide values they keep.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/behaviour/behaviour.h"

namespace engine {

class Registry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;

    template <class T>
    void add() {
        factories_[T::kClassName] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Behaviour> make(const std::string& className) const;
    bool has(const std::string& className) const { return factories_.count(className) > 0; }

    // A class-wide value the game rules keep for the whole run; reset() restores its start value.
    using ValuePtr = std::variant<int*, float*, bool*>;
    template <class V>
    void addClassValue(const std::string& name, V* ptr) {
        values_[name] = {ValuePtr{ptr}, std::variant<int, float, bool>{*ptr}};
    }
    // Back to the start values: a fresh run of the app.
    void resetClassValues() const;
    struct ClassValue {
        ValuePtr ptr;
        std::variant<int, float, bool> initial;
    };
    const std::map<std::string, ClassValue>& classValues() const { return values_; }
    // The values as they are now, to be put back once another game has run on this thread (a round watched).
    using Snapshot = std::vector<std::variant<int, float, bool>>;
    Snapshot snapshotClassValues() const;
    void restoreClassValues(const Snapshot& snapshot) const;

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, ClassValue> values_;
};

}  // namespace engine
