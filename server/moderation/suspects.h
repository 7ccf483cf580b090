#pragma once
// What an operator should look at: entries scored near the most their jump
// count allows, names, addresses and neighbourhoods (the prefixes the write
// limits use: IPv4 /24, IPv6 /64 and /48) that upload in bursts, with the share
// of the week's board each holds, and the highest entries no replay vouches
// for. Fed the stored rows one by one; nothing here decides, it only points.

#include "rankList.h"
#include "store/store.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace frogrank {

struct SuspectRules {
    double nearCeiling = 0.9;  // share of the score ceiling
    // Taps faster than people press: a middle wait below this, or this many jumps in a row each under a tenth
    // of a second (what the replay counts as fast).
    int32_t fastMedianMs = 120;
    int32_t fastRun = 10;
    size_t burstUploads = 10;                         // this many uploads ...
    int64_t burstWindow = 10 * 60 * microsPerSecond;  // ... within this long
};

struct Suspects {
    struct NearCeiling {
        StoredRow row;
        int64_t ceiling = 0;
    };
    struct Burst {
        enum class By { name, addr, prefix };
        By by = By::name;
        std::string who;  // the name, the address (IPv6: its /64) or the prefix (IPv4 /24, IPv6 /48)
        size_t uploads = 0;
        int64_t from = 0;    // when the busiest window starts
        size_t onBoard = 0;  // places of the board its entries hold
    };
    std::vector<NearCeiling> nearCeiling;  // highest score first
    std::vector<Burst> bursts;             // most uploads first
    std::vector<StoredRow> unverified;     // highest score first: entries no replay vouches for
    std::vector<StoredRow> fastTaps;       // highest score first: played rounds tapped faster than people press
    std::vector<StoredRow> held;           // highest score first: off the boards until approved
    size_t boardPlaces = 0;                // entries on the board the shares are of
};

class SuspectFinder {
public:
    // `board`: the IDs of the entries on the board whose shares the report gives (this week's).
    explicit SuspectFinder(SuspectRules rules = {}, const std::vector<int64_t>& board = {})
        : rules_(rules), board_(board.begin(), board.end()) {}
    void add(const StoredRow& row);
    // At most `limit` of each kind.
    Suspects report(size_t limit) const;

private:
    // Upload times and board places of one name, address or prefix.
    struct Group {
        std::vector<int64_t> times;
        size_t onBoard = 0;
    };
    SuspectRules rules_;
    std::unordered_set<int64_t> board_;
    std::vector<Suspects::NearCeiling> near_;
    std::unordered_map<std::string, Group> groups_[3];  // by Burst::By
    std::vector<StoredRow> unverified_, fastTaps_, held_;
};

}  // namespace frogrank
