/*
 * Collects timings during a run and turns them into the text report at its end. Frame times and
 * startup marks are stored as they come, while processor time and allocations are kept as a
 * baseline by steadyFrom() and subtracted in report(). Memory figures are read when the report is
 * made, from /proc and the C library.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The benchmark's counting library defines it when it is preloaded (bench/native/gl_count.c).
extern "C" unsigned long frog_allocations() __attribute__((weak));

namespace app {

namespace {
// The name includes the colon, as in the file: a line "VmRSS: 51200 kB" gives 51200. A missing
// file or field gives 0.
long statusField(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == name) {
            in >> value;
            return value;
        }
        // Drops the rest of the line, so the next word read is a field name.
        in.ignore(1 << 12, '\n');
    }
    return 0;
}
}  // namespace

double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void FrameStats::steadyFrom(long long frame) {
    cpuAtSteady_ = processorSeconds();
    steadyFrame_ = frame;
    // The symbol is weak, so its address is null unless the counting library is loaded. The
    // baseline then stays at -1 and the report leaves the allocation line out.
    if (frog_allocations) allocationsAtSteady_ = static_cast<long long>(frog_allocations());
}

long residentKiB() { return statusField("VmRSS:"); }
long residentOwnKiB() { return statusField("RssAnon:"); }

HeapFigures heapFigures() {
    HeapFigures h;
#if defined(__GLIBC__)
    struct mallinfo2 m = mallinfo2();
    // Blocks mapped on their own are not part of the arena figures, so they are added to both
    // sums.
    h.inUseKiB = static_cast<long>((m.uordblks + m.hblkhd) / 1024);
    h.heldKiB = static_cast<long>((m.arena + m.hblkhd) / 1024);
    h.mappedKiB = static_cast<long>(m.hblkhd / 1024);
#endif
    return h;
}
long peakResidentKiB() { return statusField("VmHWM:"); }

std::string FrameStats::report(int width, int height, const std::string& gl) const {
    std::vector<double> sorted = frames_;
    // The first frames load pictures and glyphs; they are startup, not steady play.
    size_t skip = std::min<size_t>(sorted.size() / 10, 30);
    // Drops a tenth of the frames, 30 at most: 10 of 100, 30 of 1000. This must precede the sort,
    // while the oldest are still in front.
    sorted.erase(sorted.begin(), sorted.begin() + static_cast<long>(skip));
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) {
        if (sorted.empty()) return 0.0;
        // Rounds to the nearest rank: for 200 frames, p99 is 0.99 * 199 + 0.5 = 197.51, so index
        // 197.
        size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5));
        return sorted[i] * 1000.0;
    };
    // The 1 is the first frame, which is not in frames_. After 100 frames with the mark at 31, 99
    // + 1 - 31 = 69, frames 32 to 100.
    long long steadyFrames = static_cast<long long>(frames_.size()) + 1 - steadyFrame_;
    double cpu = cpuAtSteady_ >= 0 && steadyFrames > 0 ? (processorSeconds() - cpuAtSteady_) / steadyFrames : 0;
    HeapFigures heap = heapFigures();
    char buf[800];
    std::snprintf(
        buf, sizeof buf,
        "screen %dx%d\ngl %s\nstartup to first frame: %.1f ms\nframes measured: %zu\n"
        "frame time p50: %.2f ms\nframe time p99: %.2f ms\nprocessor time per frame: %.2f ms\n"
        "resident memory: %.1f MiB (peak %.1f MiB; %.1f MiB of it its own, the rest files: libraries, fonts)\n"
        "malloc heap: %.1f MiB in use, %.1f MiB held (%.1f MiB in blocks of their own)\n",
        width, height, gl.c_str(), startup_ * 1000.0, sorted.size(), pct(0.5), pct(0.99), cpu * 1000.0,
        static_cast<double>(residentKiB()) / 1024.0, static_cast<double>(peakResidentKiB()) / 1024.0,
        static_cast<double>(residentOwnKiB()) / 1024.0, static_cast<double>(heap.inUseKiB) / 1024.0,
        static_cast<double>(heap.heldKiB) / 1024.0, static_cast<double>(heap.mappedKiB) / 1024.0);
    std::string out = buf;
    if (allocationsAtSteady_ >= 0 && steadyFrames > 0) {
        std::snprintf(buf, sizeof buf, "allocations per frame: %.1f\n",
                      double(static_cast<long long>(frog_allocations()) - allocationsAtSteady_) / double(steadyFrames));
        out += buf;
    }
    if (!steps_.empty()) {
        // Each step's own time, in the order they ran.
        out += "startup steps (ms):";
        // Marks are times since the start, so marks at 20 ms and 50 ms print as 20.0 and 30.0.
        double before = 0;
        for (const auto& [name, at] : steps_) {
            std::snprintf(buf, sizeof buf, " %s %.1f,", name.c_str(), (at - before) * 1000.0);
            out += buf;
            before = at;
        }
        out.back() = '\n';
    }
    return out;
}

}  // namespace app
