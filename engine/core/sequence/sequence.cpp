#include "engine/core/sequence/sequence.h"

#include <cfloat>

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/engine.h"

namespace engine {
namespace {
Engine& engineOf(Sequence::Handle h) { return h.promise().owner->object().world().engine(); }
}  // namespace

void* Sequence::promise_type::allocateFrame(std::size_t n, const Behaviour& self) {
    FramePool* pool = self.object_ ? &self.object_->world().engine().framePool() : nullptr;
    return FramePool::allocate(pool, n);
}
void* Sequence::promise_type::allocateFrame(std::size_t n, std::nullptr_t) { return FramePool::allocate(nullptr, n); }
void Sequence::promise_type::releaseFrame(void* p) { FramePool::release(p); }

void Sequence::promise_type::unhandled_exception() {
    if (owner)
        owner->object().world().engine().log().info(std::string("sequence of ") + owner->className() +
                                                    " stopped by an error");
}

void SecondsAwait::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    Engine& e = engineOf(h);
    p.wait = WaitKind::Seconds;
    p.waitStart = e.sceneElapsed();
    p.waitSeconds = seconds;
    // Most waits come from float fields (2.4f is 2.4000000954): a few float steps short of t still counts
    // as t, so a wait lands on the frame its written value names; 1e-9 covers the sum of frame times.
    p.waitSlack = (seconds > 0 ? seconds : 0) * 4 * FLT_EPSILON + 1e-9;
    p.waitFrame = e.frame();
}

void FrameAwait::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    p.waitFrame = engineOf(h).frame();
}

void HttpAwait::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Http;
    p.http = pending;
    p.waitFrame = engineOf(h).frame();
}

}  // namespace engine
