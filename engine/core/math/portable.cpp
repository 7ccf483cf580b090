#include "engine/core/math/portable.h"

namespace engine {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
// pi/2 split in two parts so that x - k * pi/2 keeps its precision for the angles a game meets.
constexpr double kHalfPiHigh = 1.5707963267341256e+00;
constexpr double kHalfPiLow = 6.0771005065061922e-11;
constexpr double kTwoOverPi = 0.63661977236758134308;

// Whole number nearest to v, by truncation only (no rounding-mode or library dependence).
double nearestWhole(double v) {
    double t = static_cast<double>(static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5));
    return t;
}

// Taylor series on |r| <= pi/4, enough terms for double precision.
double sinSmall(double r) {
    double r2 = r * r;
    double term = r, sum = r;
    for (int n = 1; n <= 11; ++n) {
        term = -term * r2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double cosSmall(double r) {
    double r2 = r * r;
    double term = 1, sum = 1;
    for (int n = 1; n <= 11; ++n) {
        term = -term * r2 / static_cast<double>((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

// Quarter turns and the rest, for |x| within about 1e9 (beyond that a game angle means nothing).
double reduce(double x, int& quadrant) {
    if (!(x > -1e9 && x < 1e9)) {
        quadrant = 0;
        return x != x ? x : 0;
    }
    double k = nearestWhole(x * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return (x - k * kHalfPiHigh) - k * kHalfPiLow;
}

// atan on [0, 1], by one shift of pi/6 and a series.
double atanUnit(double t) {
    constexpr double kTan15 = 0.26794919243112270647;
    constexpr double kSqrt3 = 1.73205080756887729353;
    double base = 0;
    if (t > kTan15) {
        t = (t * kSqrt3 - 1) / (t + kSqrt3);
        base = kPi / 6;
    }
    double t2 = t * t;
    double term = t, sum = t;
    for (int n = 1; n <= 16; ++n) {
        term = -term * t2;
        sum += term / static_cast<double>(2 * n + 1);
    }
    return base + sum;
}
}  // namespace

double portableSin(double x) {
    int q;
    double r = reduce(x, q);
    switch (q) {
        case 0: return sinSmall(r);
        case 1: return cosSmall(r);
        case 2: return -sinSmall(r);
        default: return -cosSmall(r);
    }
}

double portableCos(double x) {
    int q;
    double r = reduce(x, q);
    switch (q) {
        case 0: return cosSmall(r);
        case 1: return -sinSmall(r);
        case 2: return -cosSmall(r);
        default: return sinSmall(r);
    }
}

double portableAtan2(double y, double x) {
    if (y != y || x != x) return 0;
    if (x == 0 && y == 0) return 0;
    double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
    double a = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (x < 0) a = kPi - a;
    return y < 0 ? -a : a;
}

}  // namespace engine
