#pragma once
// What an operator should look at: entries scored near the most their jump
// count allows, names or addresses that upload in bursts, and the highest
// entries no replay vouches for. Fed the stored
// rows one by one; nothing here decides, it only points.

#include "rankList.h"
#include "store/store.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace frogrank {

struct SuspectRules {
    double nearCeiling = 0.9;                         // share of the score ceiling
    size_t burstUploads = 10;                         // this many uploads ...
    int64_t burstWindow = 10 * 60 * microsPerSecond;  // ... within this long
};

struct Suspects {
    struct NearCeiling {
        StoredRow row;
        int64_t ceiling = 0;
    };
    struct Burst {
        bool byAddr = false;
        std::string who;  // the name or the address
        size_t uploads = 0;
        int64_t from = 0;  // when the busiest window starts
    };
    std::vector<NearCeiling> nearCeiling;  // highest score first
    std::vector<Burst> bursts;             // most uploads first
    std::vector<StoredRow> unverified;     // highest score first: entries no replay vouches for
};

class SuspectFinder {
public:
    explicit SuspectFinder(SuspectRules rules = {}) : rules_(rules) {}
    void add(const StoredRow& row);
    // At most `limit` of each kind.
    Suspects report(size_t limit) const;

private:
    SuspectRules rules_;
    std::vector<Suspects::NearCeiling> near_;
    std::unordered_map<std::string, std::vector<int64_t>> byName_, byAddr_;
    std::vector<StoredRow> unverified_;
};

}  // namespace frogrank
