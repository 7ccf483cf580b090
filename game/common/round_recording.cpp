/*
 * Prepares the recording of a round and packs it for upload: the recorder is given the content and
 * build names and armed for the next scene, and later its bytes are deflated and written as
 * base64url. The encoder and the decoder are a pair without padding and must change together.
 */
#include "game/common/round_recording.h"

#include "game/round/lotusLeafCreat.h"

namespace game {

void armRoundRecording(engine::Engine& engine) { engine.recorder().armForNextScene(); }

std::string roundContent(const engine::SceneLoader& loader) { return loader.contentIdentity(kRulesVersion); }

void nameRecordings(engine::Engine& engine, const engine::SceneLoader& loader, std::string build) {
    // The loader is held by reference and read when the recorder calls this, so it must live as
    // long as the recorder may ask.
    engine.recorder().setContent([&loader] { return roundContent(loader); });
    engine.recorder().setBuild(std::move(build));
}

std::string recordingField(engine::Engine& engine) {
    engine::Compressor* compressor = engine.services().compressor;
    // No compressor, no recording and an empty deflate result all give the same empty field.
    if (!compressor || !engine.recorder().recording()) return {};
    std::string packed = compressor->deflate(engine.recorder().bytes());
    return packed.empty() ? std::string() : base64url(packed);
}

long long landingsOfLastRound(const engine::SettingsStore& settings) {
    // The counter runs four ahead of the landings: 10 means 6. A counter of 0 gives -4, so the
    // stored value is used, where 8 means 7.
    long long landings = static_cast<long long>(lotusLeafCreat::i) - 4;
    // Started straight into the bonus game: the counter was never set this run, but the long
    // round's landings were kept with the bonus offer.
    if (landings < 0) landings = static_cast<long long>(settings.getInt("jump")) - 1;
    return landings;
}

std::string base64url(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                     static_cast<uint8_t>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
    }
    // One leftover byte makes two digits and two make three: the single byte 0x4D becomes "TQ".
    if (i < bytes.size()) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        if (i + 1 < bytes.size()) out += kDigits[(v >> 6) & 63];
    }
    return out;
}

std::optional<std::string> fromBase64url(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '-') return 62;
        if (c == '_') return 63;
        return -1;
    };
    // One digit beyond a group of four holds only six bits, less than a byte, so lengths such as 5
    // or 9 cannot be encoded text.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int d = digit(c);
        if (d < 0) return std::nullopt;
        // Old bits fall off the top of the unsigned value harmlessly, since at most the lowest 12
        // are still needed.
        acc = (acc << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Leftover bits must be zero, so each byte string has exactly one text.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

}  // namespace game
