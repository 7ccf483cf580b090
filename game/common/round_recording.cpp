#include "game/common/round_recording.h"

#include "game/round/lotusLeafCreat.h"
#include "game/title/AdmobManager.h"
#include "game/title/startSet.h"

namespace game {

void armRoundRecording(engine::Engine& engine) {
    engine::RecordingStart start;
    int32_t color = engine.services().settings ? engine.services().settings->getInt("frogColor") : 0;
    start.values = {{kRecordedFrogColor, color},
                    {kRecordedScreenState, startSet::screenState},
                    {kRecordedAdsState, AdmobManager::createState ? 1 : 0}};
    engine.recorder().armForNextScene(std::move(start));
}

std::string recordingField(engine::Engine& engine) {
    engine::Compressor* compressor = engine.services().compressor;
    if (!compressor || !engine.recorder().recording()) return {};
    std::string packed = compressor->deflate(engine.recorder().bytes());
    return packed.empty() ? std::string() : base64url(packed);
}

long long landingsOfLastRound(const engine::SettingsStore& settings) {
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
    if (i < bytes.size()) {
        uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        if (i + 1 < bytes.size()) out += kDigits[(v >> 6) & 63];
    }
    return out;
}

}  // namespace game
