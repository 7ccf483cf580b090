#pragma once
// Timed sequences: coroutines owned by a behaviour and resumed by the frame loop.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/sequence/coro.h"
#include "engine/core/services/http_client.h"

namespace engine {

class Behaviour;

enum class WaitKind { None, Seconds, Frame, Http };

class Sequence {
public:
    struct promise_type {
        Behaviour* owner = nullptr;
        WaitKind wait = WaitKind::None;
        double waitStart = 0;  // the scene clock in the frame the wait began in
        double waitSeconds = 0;
        double waitSlack = 0;     // how far short of waitSeconds still counts as there
        long long waitFrame = 0;  // frame the wait began in
        std::shared_ptr<HttpPending> http;
        bool cancelled = false;
        bool running = false;

        // A behaviour's sequence takes its memory from the engine's frame pool; any other from the heap.
        template <class Self, class... Args>
        requires std::is_base_of_v<Behaviour, std::remove_cvref_t<Self>>
        static void* operator new(std::size_t n, Self& self, Args&&...) {
            return allocateFrame(n, static_cast<const Behaviour&>(self));
        }
        static void* operator new(std::size_t n) { return allocateFrame(n, nullptr); }
        static void operator delete(void* p, std::size_t) { releaseFrame(p); }
        static void* allocateFrame(std::size_t n, const Behaviour& self);
        static void* allocateFrame(std::size_t n, std::nullptr_t);
        static void releaseFrame(void* p);

        Sequence get_return_object() { return Sequence{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    Handle handle() const { return h_; }
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) {
            h_.destroy();
            h_ = {};
        }
    }
    Handle h_{};
};

// co_await seconds(t): resumes on the first frame whose elapsed time is at least t past the frame it began in.
struct SecondsAwait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await nextFrame(): resumes on the next frame.
struct FrameAwait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// co_await a request: resumes on a later frame once the reply (or the error) is in.
struct HttpAwait {
    std::shared_ptr<HttpPending> pending;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    HttpReply await_resume() const { return pending ? pending->reply : HttpReply{}; }
};

inline HttpAwait operator co_await(std::shared_ptr<HttpPending> pending) { return HttpAwait{std::move(pending)}; }

}  // namespace engine
