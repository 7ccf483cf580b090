/*
 * Decides whether a write may go ahead by drawing on two token buckets, refilled from the elapsed
 * time when they are looked up, so no timer is needed. Buckets does no locking; allow holds the
 * mutex while it uses the references.
 */
#include "limits/writeLimits.h"

#include "limits/addressKeys.h"

#include <algorithm>

namespace frogrank {

double& WriteLimits::Buckets::tokens(const std::string& key, int64_t now) {
    auto refilled = [&](const Bucket& b) {
        // Times are microseconds, so 60e6 is one minute: at 30 a minute, 2,000,000 add one token.
        // A clock that steps back adds none.
        return std::min(allowance_.burst, b.tokens + static_cast<double>(std::max<int64_t>(0, now - b.last)) *
                                                         allowance_.perMinute / 60e6);
    };
    // Forget keys whose bucket has refilled: they start full anyway.
    if (buckets_.size() > 100'000)
        std::erase_if(buckets_, [&](const auto& kv) { return refilled(kv.second) >= allowance_.burst; });
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{allowance_.burst, now});
    it->second.tokens = refilled(it->second);
    it->second.last = now;
    return it->second.tokens;
}

bool WriteLimits::allow(std::string_view addr, int64_t now) {
    if (!address_.limited() && !prefix_.limited()) return true;
    AddressKeys keys = addressKeys(addr);
    std::lock_guard lock(mutex_);
    double* own = address_.limited() ? &address_.tokens(keys.own, now) : nullptr;
    // The two pointers lead into separate maps, so this lookup's clean-up cannot invalidate `own`.
    double* wide = prefix_.limited() && !keys.prefix.empty() ? &prefix_.tokens(keys.prefix, now) : nullptr;
    if ((own && *own < 1) || (wide && *wide < 1)) return false;
    if (own) *own -= 1;
    if (wide) *wide -= 1;
    return true;
}

}  // namespace frogrank
