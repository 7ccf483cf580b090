#include "engine/core/sequence/sequence.h"

#include "engine/core/behaviour/behaviour.h"
#include "engine/core/engine.h"

namespace engine {
namespace {
Engine& engineOf(Sequence::Handle h) { return h.promise().owner->object().world().engine(); }
}  // namespace

void Sequence::promise_type::unhandled_exception() {
    if (owner) owner->object().world().engine().log().info(std::string("sequence of ") + owner->className() +
                                                           " stopped by an error");
}

void SecondsAwait::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    Engine& e = engineOf(h);
    p.wait = WaitKind::Seconds;
    p.waitStart = e.elapsed();
    p.waitSeconds = seconds;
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
