#pragma once
// Whether this instance should be sent traffic: the database answered a check
// made about once a second off the request path, and the last write was
// stored. Asking costs a few atomic loads, so a flood of health checks never
// reaches the database or the workers. Does not run the checks itself.

#include <atomic>
#include <cstdint>

namespace frogrank {

class Readiness {
public:
    struct State {
        bool ready = false;
        const char* reason = "";  // why not, for the reply and the log
    };

    // A check result older than this means the checker itself is stuck.
    static constexpr int64_t checkOverdueMicros = 5'000'000;
    // A failed write keeps the instance out this long unless a write is stored
    // first; after it the instance is offered traffic again and tries anew.
    static constexpr int64_t failedWriteHoldMicros = 10'000'000;

    void noteCheck(bool answered, int64_t now);
    // A stored write also proves the database answers.
    void noteWrite(bool stored, int64_t now);
    State state(int64_t now) const;

private:
    std::atomic<int64_t> answeredAt_{-1};  // last check or write the database answered
    std::atomic<int64_t> checkedAt_{-1};   // last check, whatever its result
    std::atomic<bool> lastCheckOk_{false};
    std::atomic<int64_t> writeFailedAt_{-1};  // last failed write not followed by a stored one
};

}  // namespace frogrank
