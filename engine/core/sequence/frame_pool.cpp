#include "engine/core/sequence/frame_pool.h"

#include <new>

namespace engine {

// Sits before each block; a free block links to the next free one of its size.
struct alignas(std::max_align_t) FramePool::Header {
    FramePool* pool;
    std::size_t size;
    Header* next;
};

namespace {
// Sizes are rounded up, so that frames of nearly the same size share a list.
constexpr std::size_t kGrain = 64;
}  // namespace

void* FramePool::allocate(FramePool* pool, std::size_t n) {
    std::size_t size = (n + kGrain - 1) / kGrain * kGrain;
    if (pool)
        for (auto& list : pool->lists_)
            if (list.size == size && list.head) {
                Header* h = list.head;
                list.head = h->next;
                return h + 1;
            }
    auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
    *h = {pool, size, nullptr};
    return h + 1;
}

void FramePool::release(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    FramePool* pool = h->pool;
    if (!pool) {
        ::operator delete(h);
        return;
    }
    for (auto& list : pool->lists_)
        if (list.size == h->size) {
            h->next = list.head;
            list.head = h;
            return;
        }
    h->next = nullptr;
    pool->lists_.push_back({h->size, h});
}

FramePool::~FramePool() {
    for (auto& list : lists_)
        while (Header* h = list.head) {
            list.head = h->next;
            ::operator delete(h);
        }
}

}  // namespace engine
