#pragma once
// Figures for the benchmark: startup to first frame, frame time percentiles, resident memory.
#include <string>
#include <utility>
#include <vector>

namespace app {

class FrameStats {
public:
    void firstFrame(double secondsSinceStart) { startup_ = secondsSinceStart; }
    // Marks the end of one step of the startup, for the line that says where the time to the first frame went.
    void startupStep(std::string name, double secondsSinceStart) {
        steps_.emplace_back(std::move(name), secondsSinceStart);
    }
    void frame(double seconds) { frames_.push_back(seconds); }
    // Marks where steady play starts, for the processor time per frame.
    void steadyFrom(long long frame);
    // One line per figure.
    std::string report(int width, int height, const std::string& gl) const;

private:
    double startup_ = 0;
    std::vector<double> frames_;
    std::vector<std::pair<std::string, double>> steps_;
    double cpuAtSteady_ = -1;
    long long steadyFrame_ = 0;
    long long allocationsAtSteady_ = -1;  // where the benchmark's allocation counter is loaded
};

// Processor seconds this process used so far, every thread counted (the software renderer's too).
double processorSeconds();
// Resident set size of this process in KiB (from /proc), 0 when unknown.
long residentKiB();
// The part of it that is this process's own (not pages of files it maps: libraries, fonts).
long residentOwnKiB();
long peakResidentKiB();
// What the C library's allocator holds: in use by the program, and taken from the system (freed blocks it
// keeps included). Zeros where the C library cannot say.
struct HeapFigures {
    long inUseKiB = 0, heldKiB = 0, mappedKiB = 0;
};
HeapFigures heapFigures();

}  // namespace app
