/*
 * Runs the timed sequences a behaviour owns and reaches engine services through its object's
 * world. run() takes a coroutine handle, lists it and resumes it to its first wait; resumeReady()
 * later resumes each listed one whose wait is over. Ended or stopped sequences are only flagged
 * through finishedSome_ and swept after the resume loop, because a sequence body may itself call
 * run() or stopSequences() while the list is being walked.
 */
#include "engine/core/behaviour/behaviour.h"

#include "engine/core/engine.h"

namespace engine {

// clone() asks for this on behaviours that may not have an object yet, so null is a valid answer
// here; the accessors below need object_ to be set.
FramePool* Behaviour::pool() const { return object_ ? &object_->world().engine().framePool() : nullptr; }

Behaviour::~Behaviour() {
    // The list holds bare handles, so sequences still waiting must be destroyed here or their
    // frames would leak.
    for (auto h : sequences_)
        if (h) h.destroy();
}

Engine& Behaviour::engine() const { return object_->world().engine(); }
World& Behaviour::world() const { return object_->world(); }
Random& Behaviour::random() const { return engine().random(); }
Log& Behaviour::log() const { return engine().log(); }
const Input& Behaviour::input() const { return engine().input(); }
SettingsStore& Behaviour::settings() const { return *engine().services().settings; }
HttpClient& Behaviour::http() const { return *engine().services().http; }
OnScreenKeyboard& Behaviour::keyboard() const { return *engine().services().keyboard; }
AdService& Behaviour::ads() const { return *engine().services().ads; }
float Behaviour::deltaTime() const { return engine().deltaTime(); }
double Behaviour::elapsed() const { return engine().sceneElapsed(); }

SceneObject* Behaviour::find(const std::string& name) const {
    SceneObject* o = world().findActive(name);
    if (!o) missing("no active object \"" + name + "\"");
    return o;
}

SceneObject* Behaviour::tryFind(const std::string& name) const { return world().findActive(name); }

void Behaviour::missing(const std::string& what) const {
    std::string line = std::string(className()) + " on \"" + object_->name() + "\": " + what;
    log().once(line, line);
}

void Behaviour::run(Sequence sequence) {
    // From here the handle belongs to this function: each path must destroy it or put it in the
    // list.
    Sequence::Handle h = sequence.release();
    if (!h) return;
    if (!object_->activeInHierarchy()) {
        // An inactive object cannot run sequences.
        missing("sequence not started: object is inactive");
        h.destroy();
        return;
    }
    h.promise().owner = this;
    // The list takes its room from the world's pool (a copy has no owner yet when it is made).
    if (sequences_.capacity() == 0) sequences_ = Sequences(Sequences::allocator_type(pool()));
    // Listed before it runs, so that a stopSequences() call from inside the body finds it too.
    sequences_.push_back(h);
    // Tells stopSequences() to cancel rather than destroy: destroying a coroutine that is
    // executing is undefined.
    h.promise().running = true;
    h.resume();
    h.promise().running = false;
    if (h.done() || h.promise().cancelled) finishedSome_ = true;
}

void Behaviour::stopSequences() {
    for (auto& h : sequences_) {
        if (!h) continue;
        finishedSome_ = true;
        if (h.promise().running) {
            h.promise().cancelled = true;  // ended when it next waits
        } else {
            h.destroy();
            // The slot is emptied, not erased, so the indices of a resumeReady() loop further up
            // the stack stay right.
            h = {};
        }
    }
}

bool Behaviour::hasSequences() const {
    for (auto h : sequences_)
        if (h && !h.done() && !h.promise().cancelled) return true;
    return false;
}

void Behaviour::resumeReady(long long frame, double now) {
    if (sequences_.empty()) return;
    // The size is read again each turn, since a resumed body can append to the list through run().
    for (size_t k = 0; k < sequences_.size(); ++k) {
        Sequence::Handle h = sequences_[k];
        if (!h || h.done()) continue;
        auto& p = h.promise();
        // With waitFrame 10 the earliest resume is in frame 11, whatever the kind of wait.
        if (p.cancelled || frame <= p.waitFrame) continue;
        bool ready = false;
        switch (p.wait) {
            // A 2 second wait begun at 5 with slack 0.25 is ready from 6.75 on.
            case WaitKind::Seconds: ready = now - p.waitStart >= p.waitSeconds - p.waitSlack; break;
            case WaitKind::Frame: ready = true; break;
            // A wait with no request attached counts as over, so the sequence does not hang.
            case WaitKind::Http: ready = !p.http || p.http->done; break;
            case WaitKind::None: ready = false; break;
        }
        if (!ready) continue;
        p.running = true;
        h.resume();
        // The vector may have grown meanwhile; the handle copy stays valid.
        h.promise().running = false;
        if (h.done() || h.promise().cancelled) finishedSome_ = true;
    }
    if (finishedSome_) destroySequences();
}

// Only waits in seconds hold a clock time. With by = 100, a 3 second wait begun at 98 now starts
// at -2 and ends when the new clock reads 1, the one second it had left.
void Behaviour::rebaseWaits(double by) {
    for (Sequence::Handle h : sequences_)
        if (h && !h.done() && h.promise().wait == WaitKind::Seconds) h.promise().waitStart -= by;
}

void Behaviour::destroySequences() {
    finishedSome_ = false;
    // Packs the survivors to the front in their old order: live A, empty, done B, live C becomes
    // A, C.
    size_t out = 0;
    for (size_t k = 0; k < sequences_.size(); ++k) {
        Sequence::Handle h = sequences_[k];
        if (!h) continue;
        if (h.done() || h.promise().cancelled) {
            h.destroy();
            continue;
        }
        sequences_[out++] = h;
    }
    sequences_.resize(out);
}

}  // namespace engine
