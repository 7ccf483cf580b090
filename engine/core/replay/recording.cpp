/*
 * Packs a session's inputs into a compact byte stream and reads them back. After a magic and a
 * header come one-byte ops that change the step, screen or pointer, followed by a kRun that counts
 * the frames they lead into. The writer counts frames in run_ and writes the count only when
 * something changes. The reader's open checks the header and the whole body, then rewinds, and
 * each next call yields one frame. Both sides track the same step and last pointer position, so
 * they must update them at the same points.
 */
#include "engine/core/replay/recording.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {
constexpr char kMagic[4] = {'F', 'R', 'G', 1};
constexpr int kMaxScreen = 16384;
constexpr size_t kMaxValues = 16;
constexpr size_t kMaxValueName = 64;

// These numbers are the bytes in the stream, so reordering or inserting ops changes what existing
// recordings mean.
enum Op : uint8_t { kEnd = 0, kRun, kTicks, kDown, kUp, kMove, kRaw, kBack, kScreen, kCheck };

// Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC
// 0x02.
void putVarint(std::string& b, uint64_t v) {
    while (v >= 0x80) {
        b += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    b += static_cast<char>(v);
}
// Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small steps either way
// take one byte.
void putSigned(std::string& b, int64_t v) {
    putVarint(b, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
// Lowest byte first by shifting, so the layout does not depend on the machine's byte order.
void putU64(std::string& b, uint64_t v) {
    for (int k = 0; k < 8; ++k) b += static_cast<char>(v >> (8 * k));
}
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A coordinate kept in sixteenths of a pixel when it is one exactly, which every backend's whole or
// quarter pixels are; anything else travels as its raw bits.
bool sixteenths(float v, int32_t& q) {
    // 10.25 gives 164 and passes; 0.1 gives 1.6, which truncates to 1 and fails the comparison.
    // The range test comes first because it also turns away NaN and keeps the cast to an integer
    // defined.
    float s = v * 16.0f;
    if (!(s > -16777216.0f && s < 16777216.0f)) return false;
    q = static_cast<int32_t>(s);
    return static_cast<float>(q) == s;
}

uint8_t kindOp(PointerEvent::Kind k) {
    return k == PointerEvent::Kind::Down ? kDown : k == PointerEvent::Kind::Up ? kUp : kMove;
}

// Reads values at a position it shares by reference with the reader, so each read moves the reader
// on. A failed read may already have moved it, so callers give up instead of retrying.
struct Cursor {
    std::string_view b;
    size_t& at;
    bool varint(uint64_t& v) {
        v = 0;
        // Ten bytes at most, with shifts 0 to 63; if the tenth still announces more, the number is
        // refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= b.size()) return false;
            uint8_t c = static_cast<uint8_t>(b[at++]);
            v |= static_cast<uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return true;
        }
        return false;
    }
    // The limit is tested on the full 64 bits, before narrowing could hide a large value.
    bool small(uint32_t& v, uint64_t max) {
        uint64_t x;
        if (!varint(x) || x > max) return false;
        v = static_cast<uint32_t>(x);
        return true;
    }
    bool zigzag(int64_t& v) {
        uint64_t x;
        if (!varint(x)) return false;
        // Undoes putSigned: 3 splits into 1 and a set sign bit, and 1 ^ -1 is -2.
        v = static_cast<int64_t>(x >> 1) ^ -static_cast<int64_t>(x & 1);
        return true;
    }
    bool u64(uint64_t& v) {
        if (b.size() - at < 8) return false;
        v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at++])) << (8 * k);
        return true;
    }
    bool u32(uint32_t& v) {
        if (b.size() - at < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at++])) << (8 * k);
        return true;
    }
};
}  // namespace

// The field order here is the one RecordingReader::open expects, so the two change together.
void RecordingWriter::begin(const RecordingHeader& h) {
    buf_.clear();
    buf_.reserve(64 * 1024);
    buf_.append(kMagic, 4);
    putU64(buf_, h.state[0]);
    putU64(buf_, h.state[1]);
    putVarint(buf_, h.ticksPerSecond);
    putVarint(buf_, static_cast<uint32_t>(h.screen.width));
    putVarint(buf_, static_cast<uint32_t>(h.screen.height));
    putVarint(buf_, h.values.size());
    for (const auto& [name, value] : h.values) {
        putVarint(buf_, name.size());
        buf_ += name;
        putSigned(buf_, value);
    }
    // Starting from zero ticks makes the first frame with a nonzero step write its kTicks, while
    // the header's screen size is already known and is not repeated.
    ticks_ = 0;
    run_ = 0;
    screen_ = h.screen;
    lastX_ = lastY_ = 0;
}

// Must run before any op is added, or the frames still being counted would be read as coming after
// that op.
void RecordingWriter::flushRun() {
    if (run_ == 0) return;
    buf_ += static_cast<char>(kRun);
    putVarint(buf_, run_);
    run_ = 0;
}

// Three quiet frames of 16 ticks at the start write kTicks 16 and leave run_ at 3. A press in the
// fourth then writes kRun 3 and kDown, and counting starts again at 1.
void RecordingWriter::frame(uint32_t ticks, const std::vector<PointerEvent>& events, bool back, ScreenSize screen) {
    if (screen.width != screen_.width || screen.height != screen_.height) {
        flushRun();
        buf_ += static_cast<char>(kScreen);
        putVarint(buf_, static_cast<uint32_t>(screen.width));
        putVarint(buf_, static_cast<uint32_t>(screen.height));
        screen_ = screen;
    }
    if (ticks != ticks_) {
        flushRun();
        buf_ += static_cast<char>(kTicks);
        putVarint(buf_, ticks);
        ticks_ = ticks;
    }
    // Ops belong to the first frame of the run that follows them, so a frame with input has to
    // begin a new run.
    if (!events.empty() || back) flushRun();
    for (const auto& e : events) {
        int32_t qx, qy;
        if (sixteenths(e.position.x, qx) && sixteenths(e.position.y, qy)) {
            buf_ += static_cast<char>(kindOp(e.kind));
            // Stored as the step from the previous event of this form. Raw events leave lastX_ and
            // lastY_ alone, here and in the reader.
            putSigned(buf_, static_cast<int64_t>(qx) - lastX_);
            putSigned(buf_, static_cast<int64_t>(qy) - lastY_);
            lastX_ = qx;
            lastY_ = qy;
        } else {
            buf_ += static_cast<char>(kRaw);
            buf_ += static_cast<char>(kindOp(e.kind));
            uint32_t bx = floatBits(e.position.x), by = floatBits(e.position.y);
            for (int k = 0; k < 4; ++k) buf_ += static_cast<char>(bx >> (8 * k));
            for (int k = 0; k < 4; ++k) buf_ += static_cast<char>(by >> (8 * k));
        }
    }
    if (back) buf_ += static_cast<char>(kBack);
    ++run_;
}

// Finishes a copy, so recording can go on afterwards. The newest frame is split off to put the
// check right before it: with run_ at 3 the tail is kRun 2, kCheck, kRun 1, kEnd.
std::string RecordingWriter::bytes(std::optional<uint64_t> check) const {
    std::string out = buf_;
    uint32_t before = run_ > 0 ? run_ - 1 : 0;
    if (before > 0) {
        out += static_cast<char>(kRun);
        putVarint(out, before);
    }
    if (check) {
        out += static_cast<char>(kCheck);
        putU64(out, *check);
    }
    if (run_ > 0) {
        out += static_cast<char>(kRun);
        putVarint(out, 1);
    }
    out += static_cast<char>(kEnd);
    return out;
}

bool RecordingReader::open(std::string_view raw, const Limits& limits) {
    raw_ = raw;
    limits_ = limits;
    at_ = 0;
    error_.clear();
    header_ = {};
    Cursor c{raw_, at_};
    // The comma form used throughout the reader stores the reason in error_ and returns false.
    if (raw_.size() < 4 || std::memcmp(raw_.data(), kMagic, 4) != 0) return error_ = "not a recording", false;
    at_ = 4;
    uint32_t w, h, count;
    if (!c.u64(header_.state[0]) || !c.u64(header_.state[1]) || !c.small(header_.ticksPerSecond, 100000) ||
        !c.small(w, kMaxScreen) || !c.small(h, kMaxScreen) || !c.small(count, kMaxValues))
        return error_ = "broken header", false;
    if (header_.ticksPerSecond == 0 || w == 0 || h == 0) return error_ = "broken header", false;
    // From an all-zero state Random::next would return zero forever.
    if (header_.state[0] == 0 && header_.state[1] == 0) return error_ = "broken header", false;
    header_.screen = {static_cast<int>(w), static_cast<int>(h)};
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t len;
        int64_t v;
        // The length is compared with the bytes that remain before the name is cut out.
        if (!c.small(len, kMaxValueName) || raw_.size() - at_ < len) return error_ = "broken header", false;
        std::string name(raw_.substr(at_, len));
        at_ += len;
        if (!c.zigzag(v) || v < INT32_MIN || v > INT32_MAX) return error_ = "broken header", false;
        header_.values.emplace_back(std::move(name), static_cast<int32_t>(v));
    }
    bodyAt_ = at_;
    // A full pass first: a recording past its caps is refused before a single frame is played.
    frames_ = 0;
    ticks_ = runLeft_ = 0;
    lastX_ = lastY_ = 0;
    if (!walk(false, nullptr)) return false;
    // The checking pass has moved the position, the step and the last pointer. They go back to the
    // writer's starting values, or the first steps would be added to the wrong place.
    at_ = bodyAt_;
    check_.reset();
    ticks_ = runLeft_ = 0;
    lastX_ = lastY_ = 0;
    return true;
}

bool RecordingReader::next(RecordedFrame& out) {
    out.events.clear();
    out.back = false;
    out.screen.reset();
    out.check.reset();
    // Later frames of a run carry only the step; input, screen change and check go out with its
    // first frame. A run of 3 takes one walk and two passes through here.
    if (runLeft_ > 0) {
        --runLeft_;
        out.ticks = ticks_;
        return true;
    }
    return walk(true, &out);
}

// Reads ops up to the next frame (keep) or through the whole body (checking only).
bool RecordingReader::walk(bool keep, RecordedFrame* out) {
    Cursor c{raw_, at_};
    // Local to the call, so the checking pass counts the events of the whole body, while playing
    // counts those of a single frame.
    long long events = 0;
    for (;;) {
        if (at_ >= raw_.size()) return keep ? false : (error_ = "cut short", false);
        uint8_t op = static_cast<uint8_t>(raw_[at_++]);
        switch (op) {
            case kEnd:
                // The position is now past kEnd, so further next calls keep returning false.
                if (keep) return false;
                if (at_ != raw_.size()) return error_ = "bytes after the end", false;
                return true;
            case kRun: {
                uint32_t n;
                // Zero is refused because n - 1 below would wrap round to a huge count.
                if (!c.small(n, static_cast<uint64_t>(limits_.maxFrames)) || n == 0)
                    return error_ = "broken run", false;
                // A run completes the frame being gathered, so playing stops here and keeps the
                // rest of the run in runLeft_.
                if (keep) {
                    runLeft_ = n - 1;
                    out->ticks = ticks_;
                    out->check = check_;
                    check_.reset();
                    return true;
                }
                frames_ += n;
                if (frames_ > limits_.maxFrames) return error_ = "more frames than allowed", false;
                break;
            }
            case kTicks:
                // Stays in force for all following frames until another kTicks.
                if (!c.small(ticks_, limits_.maxTicksPerFrame)) return error_ = "time step too long", false;
                break;
            case kDown:
            case kUp:
            case kMove: {
                int64_t dx, dy;
                constexpr int64_t kFar = int64_t{1} << 40;  // bounded before adding, so the sum cannot overflow
                if (!c.zigzag(dx) || !c.zigzag(dy) || dx > kFar || dx < -kFar || dy > kFar || dy < -kFar)
                    return error_ = "broken pointer event", false;
                int64_t x = lastX_ + dx, y = lastY_ + dy;
                // In sixteenths of a pixel, this allows -16384 to 32768 pixels on each axis, which
                // also makes the narrowing to 32 bits lossless.
                if (x < -kMaxScreen * 16 || x > 2 * kMaxScreen * 16 || y < -kMaxScreen * 16 || y > 2 * kMaxScreen * 16)
                    return error_ = "pointer far off the screen", false;
                lastX_ = static_cast<int32_t>(x);
                lastY_ = static_cast<int32_t>(y);
                if (++events > limits_.maxEvents) return error_ = "more events than allowed", false;
                if (keep) {
                    auto kind = op == kDown ? PointerEvent::Kind::Down
                                : op == kUp ? PointerEvent::Kind::Up
                                            : PointerEvent::Kind::Move;
                    out->events.push_back(
                        {kind, {static_cast<float>(lastX_) / 16.0f, static_cast<float>(lastY_) / 16.0f}});
                }
                break;
            }
            case kRaw: {
                if (at_ >= raw_.size()) return error_ = "broken pointer event", false;
                uint8_t kindOpByte = static_cast<uint8_t>(raw_[at_++]);
                uint32_t bx, by;
                if ((kindOpByte != kDown && kindOpByte != kUp && kindOpByte != kMove) || !c.u32(bx) || !c.u32(by))
                    return error_ = "broken pointer event", false;
                float x, y;
                std::memcpy(&x, &bx, 4);
                std::memcpy(&y, &by, 4);
                // Raw bits can spell NaN or infinity, so these are refused before the limit of
                // 32768 pixels either way is applied.
                if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 2.0f * kMaxScreen ||
                    std::fabs(y) > 2.0f * kMaxScreen)
                    return error_ = "pointer far off the screen", false;
                if (++events > limits_.maxEvents) return error_ = "more events than allowed", false;
                if (keep) {
                    auto kind = kindOpByte == kDown ? PointerEvent::Kind::Down
                                : kindOpByte == kUp ? PointerEvent::Kind::Up
                                                    : PointerEvent::Kind::Move;
                    out->events.push_back({kind, {x, y}});
                }
                break;
            }
            case kBack:
                if (keep) out->back = true;
                break;
            case kCheck: {
                uint64_t h;
                if (!c.u64(h)) return error_ = "broken check", false;
                if (keep) check_ = h;
                break;
            }
            case kScreen: {
                uint32_t w, h;
                if (!c.small(w, kMaxScreen) || !c.small(h, kMaxScreen) || w == 0 || h == 0)
                    return error_ = "broken screen size", false;
                // Set only on the frame where the size changes; otherwise next leaves it empty.
                if (keep) out->screen = ScreenSize{static_cast<int>(w), static_cast<int>(h)};
                break;
            }
            default: return error_ = "unknown op", false;
        }
    }
}

}  // namespace engine
