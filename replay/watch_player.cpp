#include "replay/watch_player.h"

#include "replay/round_replay.h"

namespace replay {
namespace {
constexpr int kRoundScene = 1;
// Frames stepped at most per call: at 8 times a 60 Hz round on a 60 Hz screen, eight are due.
constexpr int kMostFramesPerCall = 16;
}  // namespace

WatchPlayer::WatchPlayer(const engine::Registry& registry, engine::SceneBuilder scenes, std::string content)
    : registry_(registry), scenes_(std::move(scenes)), content_(std::move(content)),
      gameValues_(registry.snapshotClassValues()) {}

WatchPlayer::~WatchPlayer() {
    engine_.reset();
    registry_.restoreClassValues(gameValues_);
}

bool WatchPlayer::start(std::string raw, std::string& error) {
    raw_ = std::move(raw);
    Limits limits;
    if (!reader_.openHeader(raw_)) return error = reader_.error(), false;
    // The first recordings name no content: they play as best this build can.
    const std::string& named = reader_.header().content;
    if (!named.empty() && named != content_) return error = "played on another build", false;
    rate_ = reader_.header().ticksPerSecond;
    engine::RecordingReader::Limits rl{limits.maxFrames, limits.maxEvents,
                                       static_cast<uint32_t>(limits.longestStep * rate_ + 1e-9)};
    if (!reader_.open(raw_, rl)) return error = reader_.error(), false;
    engine_ = std::make_unique<engine::Engine>(
        registry_, scenes_, engine::Services{&settings_, &http_, &keyboard_, &ads_, &audio_, nullptr}, 1);
    if (!startFrom(reader_.header(), *engine_, settings_, error)) return false;
    engine_->boot(kRoundScene);
    hasNext_ = reader_.next(next_);
    finished_ = !hasNext_;
    return true;
}

void WatchPlayer::advance(double seconds) {
    if (!engine_ || finished_) return;
    due_ += seconds * speed_;
    for (int n = 0; hasNext_ && n < kMostFramesPerCall * speed_; ++n) {
        double dt = static_cast<double>(next_.ticks) / rate_;
        if (at_ + dt > due_) break;
        queueInput(next_, *engine_);
        engine_->step(dt);
        at_ += dt;
        ++played_;
        hasNext_ = reader_.next(next_);
    }
    // Behind by more than a few frames (a slow phone, a hidden tab): it goes on from here, not in a rush.
    if (due_ - at_ > 0.1) due_ = at_;
    finished_ = !hasNext_;
}

}  // namespace replay
