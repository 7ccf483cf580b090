/*
 * Turns the results of checks and writes into one ready-or-not answer. Callers pass the time in;
 * -1 in a time field means it has not happened.
 */
#include "readiness.h"

namespace frogrank {

void Readiness::noteCheck(bool answered, int64_t now) {
    lastCheckOk_.store(answered, std::memory_order_relaxed);
    checkedAt_.store(now, std::memory_order_relaxed);
    if (answered) answeredAt_.store(now, std::memory_order_relaxed);
}

void Readiness::noteWrite(bool stored, int64_t now) {
    if (stored) {
        writeFailedAt_.store(-1, std::memory_order_relaxed);
        answeredAt_.store(now, std::memory_order_relaxed);
        lastCheckOk_.store(true, std::memory_order_relaxed);
        checkedAt_.store(now, std::memory_order_relaxed);
    } else {
        writeFailedAt_.store(now, std::memory_order_relaxed);
    }
}

Readiness::State Readiness::state(int64_t now) const {
    int64_t checked = checkedAt_.load(std::memory_order_relaxed);
    if (checked < 0) return {false, "not checked yet"};
    // Tested before the result itself, because an old good answer proves nothing once checks stop.
    if (now - checked > checkOverdueMicros) return {false, "database check overdue"};
    if (!lastCheckOk_.load(std::memory_order_relaxed)) return {false, "database does not answer"};
    int64_t failed = writeFailedAt_.load(std::memory_order_relaxed);
    // A write that failed 9 seconds ago still holds the instance back; after 10 it no longer does,
    // even with no stored write since.
    if (failed >= 0 && now - failed < failedWriteHoldMicros) return {false, "last write not stored"};
    return {true, ""};
}

}  // namespace frogrank
