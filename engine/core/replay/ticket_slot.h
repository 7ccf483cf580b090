#pragma once
// The round ticket the ranking server deals for the round about to start: asked for before the round's
// scene is built, taken once, when its play starts. An answer that comes later is never used. Does not
// read the ticket; the game does.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/services/http_client.h"

namespace engine {

class TicketSlot {
public:
    // The request that will bring the next round's ticket; it replaces any ticket not taken.
    void ask(std::shared_ptr<HttpPending> pending) {
        pending_ = std::move(pending);
        handed_.reset();
    }
    // A ticket already in hand (a replay hands the recorded one).
    void hand(std::string text) {
        handed_ = std::move(text);
        pending_.reset();
    }
    // The ticket's text when it has come by `now` (seconds since the engine started); the slot is empty after.
    std::optional<std::string> take(double now) {
        std::optional<std::string> text = std::move(handed_);
        if (!text && pending_ && pending_->done && pending_->reply.ok && !pending_->reply.text.empty())
            text = pending_->reply.text;
        handed_.reset();
        pending_.reset();
        if (text) takenAt_ = now;
        return text;
    }
    // When the last ticket was taken; negative when none was.
    double takenAt() const { return takenAt_; }

private:
    std::shared_ptr<HttpPending> pending_;
    std::optional<std::string> handed_;
    double takenAt_ = -1;
};

}  // namespace engine
