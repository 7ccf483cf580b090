#pragma once
// Writes allowed per address and per neighbourhood (addressKeys): each a bucket of `burst` tokens refilled at
// `perMinute`, counted in this process only. A write needs a token from both its address and its prefix, so
// an attacker who spreads over a /48's 65,536 networks or a /24's addresses still shares one prefix allowance.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace frogrank {

struct Allowance {
    double perMinute = 0;  // 0 or less: no limit
    double burst = 1;
};

class WriteLimits {
public:
    WriteLimits(Allowance perAddress, Allowance perPrefix) : address_(perAddress), prefix_(perPrefix) {}
    // Takes a token from the address and one from its prefix; false, taking none, when either has none left.
    bool allow(std::string_view addr, int64_t nowMicros);

private:
    // One allowance's buckets, by key.
    class Buckets {
    public:
        explicit Buckets(Allowance a) : allowance_(a) {}
        bool limited() const { return allowance_.perMinute > 0; }
        // The bucket of `key`, refilled up to now.
        double& tokens(const std::string& key, int64_t now);

    private:
        struct Bucket {
            double tokens;
            int64_t last;
        };
        Allowance allowance_;
        std::unordered_map<std::string, Bucket> buckets_;
    };

    std::mutex mutex_;
    Buckets address_, prefix_;
};

}  // namespace frogrank
