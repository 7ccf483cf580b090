#pragma once
// Figures for the benchmark: startup to first frame, frame time percentiles, resident memory.
#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    void firstFrame(double secondsSinceStart) { startup_ = secondsSinceStart; }
    void frame(double seconds) { frames_.push_back(seconds); }
    // One line per figure.
    std::string report(int width, int height, const std::string& gl) const;

private:
    double startup_ = 0;
    std::vector<double> frames_;
};

// Resident set size of this process in KiB (from /proc), 0 when unknown.
long residentKiB();
long peakResidentKiB();

}  // namespace app
