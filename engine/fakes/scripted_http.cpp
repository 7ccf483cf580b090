/*
 * Plays back scripted replies in place of a network. send picks the reply at once and queues it
 * with a countdown; poll counts down and writes the outcome into the HttpPending shared by the
 * caller, the sent_ record and the queue. A reply must therefore be added before the request it
 * answers.
 */
#include "engine/fakes/scripted_http.h"

namespace engine {
namespace {
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

std::shared_ptr<HttpPending> ScriptedHttp::send(HttpRequest request) {
    auto pending = std::make_shared<HttpPending>();
    pending->request = std::move(request);
    sent_.push_back({pending, polls_});
    std::string path = pending->request.url.substr(0, pending->request.url.find('?'));
    ScriptedReply reply;
    reply.transportError = "no route";
    reply.status = 0;
    for (auto it = replies_.begin(); it != replies_.end(); ++it) {
        // The whole address is tried too, so a suffix may include the query, such as "/a?x=1".
        if (endsWith(path, it->pathSuffix) || endsWith(pending->request.url, it->pathSuffix)) {
            reply = *it;
            replies_.erase(it);
            break;
        }
    }
    inFlight_.push_back({pending, reply.delayFrames < 1 ? 1 : reply.delayFrames, reply});
    return pending;
}

void ScriptedHttp::poll() {
    ++polls_;
    // The index moves on only past entries that stay, since erasing shifts the next one into its
    // place.
    for (size_t i = 0; i < inFlight_.size();) {
        InFlight& f = inFlight_[i];
        if (--f.framesLeft > 0) {
            ++i;
            continue;
        }
        HttpReply& r = f.pending->reply;
        if (!f.reply.transportError.empty()) {
            r.ok = false;
            r.status = 0;
            r.error = f.reply.transportError;
        } else {
            r.status = f.reply.status;
            r.text = f.reply.body;
            r.ok = r.status >= 200 && r.status < 300;
            if (!r.ok) r.error = "HTTP " + std::to_string(r.status);
        }
        f.pending->done = true;
        inFlight_.erase(inFlight_.begin() + static_cast<long>(i));
    }
}

}  // namespace engine
