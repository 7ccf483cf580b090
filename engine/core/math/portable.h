#pragma once
// Trigonometry with the same bits on every build: only + - * / on doubles, so the desktop's and the
// browser's C libraries cannot round game logic differently. Does not aim at the last bit of accuracy.

namespace engine {

double portableSin(double x);
double portableCos(double x);
// Angle of (x, y) in radians, in [-pi, pi].
double portableAtan2(double y, double x);

}  // namespace engine
