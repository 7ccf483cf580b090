#pragma once
// The score tally's rate for the n-th leaf, written once for the game's tally and the server's score ceiling.
#include <array>
#include <cstdint>

namespace tally {

struct RateBand {
    int64_t upTo;  // the highest n of the band
    int64_t rate;
};
inline constexpr std::array<RateBand, 12> kRateBands{{{60, 5},
                                                      {75, 10},
                                                      {90, 20},
                                                      {105, 30},
                                                      {120, 40},
                                                      {135, 50},
                                                      {150, 60},
                                                      {170, 70},
                                                      {190, 80},
                                                      {210, 90},
                                                      {220, 100},
                                                      {240, 140}}};
inline constexpr int64_t kRateAboveBands = 180;

constexpr int64_t rateFor(int64_t n) {
    for (auto band : kRateBands)
        if (n <= band.upTo) return band.rate;
    return kRateAboveBands;
}

}  // namespace tally
