/*
 * Turns a recorded round into a compact string of bytes and back. The writer keeps a header and a
 * growing body of one-byte ops, in which frames without news collapse into a run count; close()
 * joins the two without ending the recording. The reader parses the header, walks the whole body
 * once to check it against the limits, then rewinds and gives out one frame per next(). Tick size
 * and pointer position carry over from op to op, so both sides must start from the same values and
 * keep the same order of fields.
 */
#include "engine/core/replay/recording.h"

#include <cmath>
#include <cstring>

namespace engine {
namespace {
constexpr char kMagic[3] = {'F', 'R', 'G'};
// Pixels a side. The bounds on pointer positions are multiples of it too.
constexpr int kMaxScreen = 16384;
// This and the caps below are applied when reading: a header that holds more is refused as broken.
constexpr size_t kMaxValues = 16;
constexpr size_t kMaxSettings = 32;
constexpr size_t kMaxName = 64;
constexpr size_t kMaxText = 256;
constexpr size_t kMaxFields = 32;

// The numbers are what stands in the body, so a new op goes at the end; one put in between would
// change the meaning of recordings already made.
enum Op : uint8_t { kEnd = 0, kRun, kTicks, kDown, kUp, kMove, kRaw, kBack, kScreen, kCheck, kCheckpoint };

// Header fields of version 2. Odd: the reader must know it; even: it may skip it.
enum Field : uint32_t {
    kGenerator = 1,
    kBuild = 2,
    kClock = 3,
    kScreenField = 5,
    kContent = 7,
    kClassValues = 9,
    kSettings = 11,
    kPointer = 13,
    kTicket = 15,
};

// Seven bits a byte, lowest first, the top bit set on every byte but the last: 300 becomes AC 02.
void putVarint(std::string& b, uint64_t v) {
    while (v >= 0x80) {
        b += static_cast<char>(v | 0x80);
        v >>= 7;
    }
    b += static_cast<char>(v);
}
// Zigzag, so that small negative numbers stay short too: 0, -1, 1, -2 become 0, 1, 2, 3. A plain
// cast of -1 would take ten bytes.
void putSigned(std::string& b, int64_t v) {
    putVarint(b, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
// Shifted out lowest byte first, so the bytes are the same whatever the machine's own order.
void putU64(std::string& b, uint64_t v) {
    for (int k = 0; k < 8; ++k) b += static_cast<char>(v >> (8 * k));
}
void putU32(std::string& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b += static_cast<char>(v >> (8 * k));
}
void putText(std::string& b, std::string_view s) {
    putVarint(b, s.size());
    b.append(s.data(), s.size());
}
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A coordinate kept in sixteenths of a pixel when it is one exactly, which every backend's whole or
// quarter pixels are; anything else travels as its raw bits.
bool sixteenths(float v, int32_t& q) {
    float s = v * 16.0f;
    // Within 2^24 a float holds every whole number exactly and the cast to int32_t is in range.
    // NaN fails both comparisons and so ends up as raw bits. 10.25 gives 164 and is kept; 10.3
    // gives about 164.8 and is not.
    if (!(s > -16777216.0f && s < 16777216.0f)) return false;
    q = static_cast<int32_t>(s);
    return static_cast<float>(q) == s;
}

uint8_t kindOp(PointerEvent::Kind k) {
    return k == PointerEvent::Kind::Down ? kDown : k == PointerEvent::Kind::Up ? kUp : kMove;
}

// Cursor::digest reads these back in the same order. The groups have no length in front, so their
// size is part of the format.
void putDigest(std::string& b, const StateDigest& d) {
    b += static_cast<char>(kCheckpoint);
    putU64(b, d.hash);
    putVarint(b, d.objects);
    b.append(reinterpret_cast<const char*>(d.groups.data()), d.groups.size());
    putU32(b, d.generator);
    putVarint(b, d.valueCount);
    for (uint32_t k = 0; k < d.valueCount; ++k) putSigned(b, d.values[k]);
}

// Reads through a position owned by the caller: `at` is a reference, so whatever is read here
// moves the caller on as well. A failed read may already have moved it, which is why callers give
// up on the first false instead of trying something else.
struct Cursor {
    std::string_view b;
    size_t& at;
    size_t end;
    Cursor(std::string_view bytes, size_t& pos) : b(bytes), at(pos), end(bytes.size()) {}
    size_t left() const { return at < end ? end - at : 0; }
    bool varint(uint64_t& v) {
        v = 0;
        // Ten bytes at most: the shift reaches 63 at the tenth, and a number that still wants to
        // go on after it is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= end) return false;
            uint8_t c = static_cast<uint8_t>(b[at++]);
            v |= static_cast<uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return true;
        }
        return false;
    }
    // The bound is tested on all 64 bits before narrowing; otherwise 2^32 + 1 would pass as 1.
    bool small(uint32_t& v, uint64_t max) {
        uint64_t x;
        if (!varint(x) || x > max) return false;
        v = static_cast<uint32_t>(x);
        return true;
    }
    bool zigzag(int64_t& v) {
        uint64_t x;
        if (!varint(x)) return false;
        // The low bit is the sign: 3 gives 1 ^ -1, which is -2.
        v = static_cast<int64_t>(x >> 1) ^ -static_cast<int64_t>(x & 1);
        return true;
    }
    bool u64(uint64_t& v) {
        if (left() < 8) return false;
        v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at++])) << (8 * k);
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at++])) << (8 * k);
        return true;
    }
    bool byte(uint8_t& v) {
        if (left() < 1) return false;
        v = static_cast<uint8_t>(b[at++]);
        return true;
    }
    bool text(std::string& out, size_t max) {
        uint32_t n;
        // The length is held against both the cap and the bytes left before anything is copied.
        if (!small(n, max) || left() < n) return false;
        out.assign(b.substr(at, n));
        at += n;
        return true;
    }
    bool digest(StateDigest& d) {
        uint32_t count;
        if (!u64(d.hash) || !small(d.objects, 1u << 30) || left() < d.groups.size()) return false;
        std::memcpy(d.groups.data(), b.data() + at, d.groups.size());
        at += d.groups.size();
        if (!u32(d.generator) || !small(count, StateDigest::kMaxValues)) return false;
        d.valueCount = count;
        // Slots past the count read as zero, not as whatever the digest held before.
        d.values.fill(0);
        for (uint32_t k = 0; k < count; ++k)
            if (!zigzag(d.values[k])) return false;
        return true;
    }
};

bool validScreen(uint32_t w, uint32_t h) { return w > 0 && h > 0 && w <= kMaxScreen && h <= kMaxScreen; }
}  // namespace

// Starts over with a new header. The zeros for tick size and pointer position are the ones
// RecordingReader::open starts from; the screen comes from the header, so a kScreen op appears
// only once a frame differs from it.
void RecordingWriter::begin(const RecordingHeader& h) {
    header_ = h;
    body_.clear();
    body_.reserve(64 * 1024);
    ticks_ = 0;
    run_ = 0;
    screen_ = h.screen;
    lastX_ = lastY_ = 0;
}

// Built anew whenever the bytes are asked for, so settings and a ticket added to the header after
// begin() are still included.
std::string RecordingWriter::headerBytes() const {
    const RecordingHeader& h = header_;
    std::string out(kMagic, 3);
    out += static_cast<char>(h.version);
    // Version 1 has no tags: the order of these values is the format, and readHeaderV1 follows it
    // step by step.
    if (h.version == 1) {
        putU64(out, h.state[0]);
        putU64(out, h.state[1]);
        putVarint(out, h.ticksPerSecond);
        putVarint(out, static_cast<uint32_t>(h.screen.width));
        putVarint(out, static_cast<uint32_t>(h.screen.height));
        putVarint(out, h.values.size());
        for (const auto& [name, value] : h.values) {
            putText(out, name);
            putSigned(out, value);
        }
        return out;
    }
    // The fields are gathered first because their count is written ahead of them, and each one's
    // length ahead of its bytes.
    std::vector<std::pair<uint32_t, std::string>> fields;
    // The reference points into the vector, and the next call may move its elements. Finish one
    // field before opening another.
    auto field = [&](uint32_t tag) -> std::string& { return fields.emplace_back(tag, std::string()).second; };
    std::string& gen = field(kGenerator);
    putU64(gen, h.state[0]);
    putU64(gen, h.state[1]);
    putVarint(field(kClock), h.ticksPerSecond);
    std::string& screen = field(kScreenField);
    putVarint(screen, static_cast<uint32_t>(h.screen.width));
    putVarint(screen, static_cast<uint32_t>(h.screen.height));
    field(kContent) = h.content;
    if (!h.build.empty()) field(kBuild) = h.build;
    std::string& values = field(kClassValues);
    putVarint(values, h.classValues.size());
    for (const auto& v : h.classValues) {
        putText(values, v.name);
        values += static_cast<char>(v.kind);
        putSigned(values, v.value);
    }
    std::string& settings = field(kSettings);
    putVarint(settings, h.settings.size());
    for (const auto& [key, v] : h.settings) {
        putText(settings, key);
        settings += static_cast<char>(v.type);
        // The type byte just written tells the reader which of the three forms follows. Floats go
        // as their bits, so they come back unchanged.
        if (v.type == SettingValue::Type::Int) putSigned(settings, v.i);
        else if (v.type == SettingValue::Type::Float) putU32(settings, floatBits(v.f));
        else putText(settings, v.s);
    }
    std::string& pointer = field(kPointer);
    // Bit 0 is known, bit 1 is held, so 3 means both; the reader refuses anything above 3.
    pointer += static_cast<char>((h.pointer.known ? 1 : 0) | (h.pointer.held ? 2 : 0));
    putU32(pointer, floatBits(h.pointer.position.x));
    putU32(pointer, floatBits(h.pointer.position.y));
    // Left out when empty, as the reader refuses a ticket field of length zero.
    if (!h.ticket.empty()) field(kTicket) = h.ticket;
    putVarint(out, fields.size());
    for (const auto& [tag, bytes] : fields) {
        putVarint(out, tag);
        putText(out, bytes);
    }
    return out;
}

// Writes the frames counted so far as one run. It has to come before any other op is added to the
// body, since an op applies to the first frame of the run that follows it; without the flush the
// news would reach frames that came earlier.
void RecordingWriter::flushRun() {
    if (run_ == 0) return;
    body_ += static_cast<char>(kRun);
    putVarint(body_, run_);
    run_ = 0;
}

// Writes only what changed since the frame before, then counts the frame into the open run. Three
// frames of 16 ticks with a press in the third give kTicks 16, kRun 2, kDown, and a last run of 1
// that stays open until more news or close().
void RecordingWriter::frame(uint32_t ticks, const std::vector<PointerEvent>& events, bool back, ScreenSize screen,
                            const StateDigest* checkpoint) {
    if (checkpoint && header_.version >= 2) {
        flushRun();
        putDigest(body_, *checkpoint);
    }
    if (screen.width != screen_.width || screen.height != screen_.height) {
        flushRun();
        body_ += static_cast<char>(kScreen);
        putVarint(body_, static_cast<uint32_t>(screen.width));
        putVarint(body_, static_cast<uint32_t>(screen.height));
        screen_ = screen;
    }
    if (ticks != ticks_) {
        flushRun();
        body_ += static_cast<char>(kTicks);
        putVarint(body_, ticks);
        ticks_ = ticks;
    }
    // Events and back belong to this frame alone, so it must start a run of its own.
    if (!events.empty() || back) flushRun();
    for (const auto& e : events) {
        int32_t qx, qy;
        if (sixteenths(e.position.x, qx) && sixteenths(e.position.y, qy)) {
            body_ += static_cast<char>(kindOp(e.kind));
            // Sent as the distance from the last position in sixteenths: a move from 10.25 to 10.5
            // is 168 - 164 = 4. The subtraction is done in 64 bits so it cannot overflow.
            putSigned(body_, static_cast<int64_t>(qx) - lastX_);
            putSigned(body_, static_cast<int64_t>(qy) - lastY_);
            lastX_ = qx;
            lastY_ = qy;
        } else {
            // A raw event leaves lastX_ and lastY_ alone, here and in walk(), so the next distance
            // still counts from the last position in sixteenths.
            body_ += static_cast<char>(kRaw);
            body_ += static_cast<char>(kindOp(e.kind));
            putU32(body_, floatBits(e.position.x));
            putU32(body_, floatBits(e.position.y));
        }
    }
    if (back) body_ += static_cast<char>(kBack);
    ++run_;
}

std::string RecordingWriter::close(std::string_view check) const {
    std::string out = headerBytes();
    out += body_;
    // The last frame's own ops are written; only its run is open. The check goes before that run, so it
    // is the state before the last frame.
    uint32_t before = run_ > 0 ? run_ - 1 : 0;
    // With five frames in the open run this writes a run of 4, the check, and a run of 1. With one
    // frame the check comes right after that frame's own ops. Only the returned copy is split;
    // body_ and run_ stay as they are, so recording can go on.
    if (before > 0) {
        out += static_cast<char>(kRun);
        putVarint(out, before);
    }
    out += check;
    if (run_ > 0) {
        out += static_cast<char>(kRun);
        putVarint(out, 1);
    }
    out += static_cast<char>(kEnd);
    return out;
}

std::string RecordingWriter::bytes(const StateDigest* last) const {
    std::string check;
    // A digest is written for version 2 on; the reader takes kCheckpoint from those versions only,
    // and kCheck from version 1 only.
    if (last && header_.version >= 2) putDigest(check, *last);
    return close(check);
}

std::string RecordingWriter::bytesV1(std::optional<uint64_t> last) const {
    std::string check;
    if (last && header_.version == 1) {
        check += static_cast<char>(kCheck);
        putU64(check, *last);
    }
    return close(check);
}

bool RecordingReader::readHeaderV1() {
    Cursor c{raw_, at_};
    uint32_t w, h, count;
    if (!c.u64(header_.state[0]) || !c.u64(header_.state[1]) || !c.small(header_.ticksPerSecond, 100000) ||
        !c.small(w, kMaxScreen) || !c.small(h, kMaxScreen) || !c.small(count, kMaxValues))
        return false;
    if (header_.ticksPerSecond == 0 || !validScreen(w, h)) return false;
    header_.screen = {static_cast<int>(w), static_cast<int>(h)};
    for (uint32_t k = 0; k < count; ++k) {
        std::string name;
        int64_t v;
        // Values travel as 64 bits but are kept in 32, so the range is tested before the cast.
        if (!c.text(name, kMaxName) || !c.zigzag(v) || v < INT32_MIN || v > INT32_MAX) return false;
        header_.values.emplace_back(std::move(name), static_cast<int32_t>(v));
    }
    return true;
}

// Reads the tagged fields in whatever order they come. Each is taken at most once, must use
// exactly its length, and the ones a replay cannot start without are checked at the end.
bool RecordingReader::readHeaderV2() {
    Cursor c{raw_, at_};
    uint32_t count;
    if (!c.small(count, kMaxFields)) return false;
    uint64_t seen = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t tag, length;
        // Tags stop at 63 so that each has its own bit in `seen`.
        if (!c.small(tag, 63) || !c.small(length, raw_.size()) || c.left() < length) return false;
        if (seen & (uint64_t{1} << tag)) return error_ = "field given twice", false;
        seen |= uint64_t{1} << tag;
        // Each field is read within its own length, and must use all of it.
        size_t fieldAt = at_;
        // The view ends where the field ends, so a read cannot run into the next one. fieldAt
        // moves with the reads while at_ already stands at the field's end; the two must meet
        // after the switch.
        Cursor f{raw_.substr(0, at_ + length), fieldAt};
        at_ += length;
        bool ok = true;
        switch (tag) {
            case kGenerator: ok = f.u64(header_.state[0]) && f.u64(header_.state[1]); break;
            case kBuild:
                ok = length <= kMaxText;
                header_.build.assign(raw_.substr(fieldAt, length));
                // The text was taken straight from the bytes, without the cursor, so the field is
                // marked as used up by hand.
                fieldAt = at_;
                break;
            case kClock: ok = f.small(header_.ticksPerSecond, 100000) && header_.ticksPerSecond > 0; break;
            case kScreenField: {
                uint32_t w = 0, h = 0;
                ok = f.small(w, kMaxScreen) && f.small(h, kMaxScreen) && validScreen(w, h);
                header_.screen = {static_cast<int>(w), static_cast<int>(h)};
                break;
            }
            case kContent:
                ok = length <= kMaxName;
                header_.content.assign(raw_.substr(fieldAt, length));
                fieldAt = at_;
                break;
            case kClassValues: {
                uint32_t n;
                ok = f.small(n, kMaxValues);
                for (uint32_t v = 0; ok && v < n; ++v) {
                    RecordedValue rv;
                    uint8_t kind = 0;
                    // The && chain stops at the first failure, so rv.kind below may be set from a
                    // bad byte, but a value is stored only when all of it was read.
                    ok = f.text(rv.name, kMaxName) && f.byte(kind) && kind <= 2 && f.zigzag(rv.value);
                    rv.kind = static_cast<RecordedValue::Kind>(kind);
                    if (ok) header_.classValues.push_back(std::move(rv));
                }
                break;
            }
            case kSettings: {
                uint32_t n;
                ok = f.small(n, kMaxSettings);
                for (uint32_t v = 0; ok && v < n; ++v) {
                    std::string key;
                    SettingValue sv;
                    uint8_t type = 0;
                    ok = f.text(key, kMaxName) && f.byte(type) && type <= 2;
                    sv.type = static_cast<SettingValue::Type>(type);
                    if (ok && sv.type == SettingValue::Type::Int) {
                        int64_t i = 0;
                        ok = f.zigzag(i) && i >= INT32_MIN && i <= INT32_MAX;
                        sv.i = static_cast<int32_t>(i);
                    } else if (ok && sv.type == SettingValue::Type::Float) {
                        uint32_t bits = 0;
                        ok = f.u32(bits);
                        sv.f = bitsFloat(bits);
                    } else if (ok) {
                        ok = f.text(sv.s, kMaxText);
                    }
                    if (ok) header_.settings.emplace_back(std::move(key), std::move(sv));
                }
                break;
            }
            case kPointer: {
                uint8_t flags = 0;
                uint32_t x = 0, y = 0;
                ok = f.byte(flags) && flags <= 3 && f.u32(x) && f.u32(y);
                header_.pointer = {(flags & 1) != 0, (flags & 2) != 0, {bitsFloat(x), bitsFloat(y)}};
                // Raw bits can spell NaN or infinity, so the position is tested for both before
                // its size is compared.
                ok = ok && std::isfinite(header_.pointer.position.x) && std::isfinite(header_.pointer.position.y) &&
                     std::fabs(header_.pointer.position.x) <= 2.0f * kMaxScreen &&
                     std::fabs(header_.pointer.position.y) <= 2.0f * kMaxScreen;
                break;
            }
            case kTicket: {
                // Printable ASCII as the server writes it, so the event log and the store may carry it as it is.
                std::string_view text = raw_.substr(fieldAt, length);
                ok = length > 0 && length <= kMaxTicketBytes;
                for (char ch : text) ok = ok && ch > ' ' && ch < 0x7F;
                header_.ticket.assign(text);
                fieldAt = at_;
                break;
            }
            default:
                // An unknown tag 17 ends the reading, while 18 is stepped over by its length. A
                // new field that older readers may ignore therefore needs an even tag.
                if (tag % 2 == 1) return error_ = "unknown field " + std::to_string(tag), false;
                fieldAt = at_;
        }
        if (!ok || fieldAt != at_) return false;
    }
    // Tags 1, 3, 5 and 7, so the mask is 2 + 8 + 32 + 128 = 170. The other fields may be missing
    // and then keep their defaults.
    constexpr uint64_t required = uint64_t{1} << kGenerator | uint64_t{1} << kClock | uint64_t{1} << kScreenField |
                                  uint64_t{1} << kContent;
    return (seen & required) == required;
}

bool RecordingReader::openHeader(std::string_view raw) {
    raw_ = raw;
    at_ = 0;
    error_.clear();
    header_ = {};
    if (raw_.size() < 4 || std::memcmp(raw_.data(), kMagic, 3) != 0) return error_ = "not a recording", false;
    header_.version = static_cast<uint8_t>(raw_[3]);
    at_ = 4;
    bool ok = header_.version == 1   ? readHeaderV1()
              : header_.version == 2 ? readHeaderV2()
                                     : (error_ = "a recording of a later version", false);
    // A generator whose state is all zero never leaves it: every shift and xor gives zero again,
    // and so would every draw.
    if (ok && header_.state[0] == 0 && header_.state[1] == 0) ok = false;
    if (!ok) {
        // Keeps a more exact reason if the header readers have already set one.
        if (error_.empty()) error_ = "broken header";
        return false;
    }
    bodyAt_ = at_;
    return true;
}

bool RecordingReader::open(std::string_view raw, const Limits& limits) {
    if (!openHeader(raw)) return false;
    limits_ = limits;
    // A full pass first: a recording past its caps is refused before a single frame is played.
    frames_ = 0;
    ticks_ = runLeft_ = 0;
    lastX_ = lastY_ = 0;
    if (!walk(false, nullptr)) return false;
    // The pass above moved the position, tick size and pointer, so all go back to the start of the
    // body. frames_ keeps the total that the pass counted.
    at_ = bodyAt_;
    check_.reset();
    checkpoint_.reset();
    ticks_ = runLeft_ = 0;
    lastX_ = lastY_ = 0;
    return true;
}

// The frame is cleared first because the caller may pass the same one each time. Inside a run the
// frames have only their tick size; news comes with a run's first frame, which walk() fills in.
bool RecordingReader::next(RecordedFrame& out) {
    out.events.clear();
    out.back = false;
    out.screen.reset();
    out.check.reset();
    out.checkpoint.reset();
    if (runLeft_ > 0) {
        --runLeft_;
        out.ticks = ticks_;
        return true;
    }
    return walk(true, &out);
}

// Reads ops up to the next frame (keep) or through the whole body (checking only).
bool RecordingReader::walk(bool keep, RecordedFrame* out) {
    // The cursor shares at_, so the position survives between calls and the next walk goes on
    // right after the run that ended this one.
    Cursor c{raw_, at_};
    long long events = 0;
    for (;;) {
        // A body must finish with kEnd. In the checking pass, running out of bytes before it is an
        // error.
        if (at_ >= raw_.size()) return keep ? false : (error_ = "cut short", false);
        uint8_t op = static_cast<uint8_t>(raw_[at_++]);
        switch (op) {
            case kEnd:
                if (keep) return false;
                if (at_ != raw_.size()) return error_ = "bytes after the end", false;
                return true;
            case kRun: {
                uint32_t n;
                if (!c.small(n, static_cast<uint64_t>(limits_.maxFrames)) || n == 0)
                    return error_ = "broken run", false;
                if (keep) {
                    // A run of 5 hands out its first frame here and leaves 4 for next() to count
                    // down. That first frame also takes the check or checkpoint read before the
                    // run, which is then cleared so later frames do not carry it again.
                    runLeft_ = n - 1;
                    out->ticks = ticks_;
                    out->check = check_;
                    out->checkpoint = checkpoint_;
                    check_.reset();
                    checkpoint_.reset();
                    return true;
                }
                frames_ += n;
                if (frames_ > limits_.maxFrames) return error_ = "more frames than allowed", false;
                break;
            }
            case kTicks:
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
                // In sixteenths this is from one largest screen before the origin to two past it:
                // -16384 to 32768 pixels. The sums then fit in int32_t and turn into floats
                // exactly.
                if (x < -kMaxScreen * 16 || x > 2 * kMaxScreen * 16 || y < -kMaxScreen * 16 || y > 2 * kMaxScreen * 16)
                    return error_ = "pointer far off the screen", false;
                lastX_ = static_cast<int32_t>(x);
                lastY_ = static_cast<int32_t>(y);
                // Counts over the whole body in the checking pass, but from zero in each call that
                // keeps a frame.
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
                uint8_t kindOpByte;
                uint32_t bx, by;
                if (!c.byte(kindOpByte) || (kindOpByte != kDown && kindOpByte != kUp && kindOpByte != kMove) ||
                    !c.u32(bx) || !c.u32(by))
                    return error_ = "broken pointer event", false;
                float x = bitsFloat(bx), y = bitsFloat(by);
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
                if (header_.version != 1 || !c.u64(h)) return error_ = "broken check", false;
                if (keep) check_ = h;
                break;
            }
            case kCheckpoint: {
                StateDigest d;
                if (header_.version < 2 || !c.digest(d)) return error_ = "broken checkpoint", false;
                if (keep) checkpoint_ = d;
                break;
            }
            case kScreen: {
                uint32_t w, h;
                if (!c.small(w, kMaxScreen) || !c.small(h, kMaxScreen) || w == 0 || h == 0)
                    return error_ = "broken screen size", false;
                if (keep) out->screen = ScreenSize{static_cast<int>(w), static_cast<int>(h)};
                break;
            }
            // Ops carry no length, so an unknown one cannot be stepped over as an even header
            // field can.
            default: return error_ = "unknown op", false;
        }
    }
}

}  // namespace engine
