#include "engine/core/sequence/frame_pool.h"

#include <algorithm>
#include <new>

namespace engine {

// Sits before each block; a free block links to the next free one of its size.
struct alignas(std::max_align_t) FramePool::Header {
    FramePool* pool;
    std::size_t size;
    Header* next;
};

// Sits before each run of blocks the pool asked for at once.
struct alignas(std::max_align_t) FramePool::Chunk {
    Chunk* next;
};

namespace {
// Sizes are rounded up, so that frames of nearly the same size share a list.
constexpr std::size_t kGrain = 64;
}  // namespace

void* FramePool::allocate(FramePool* pool, std::size_t n) {
    std::size_t size = (n + kGrain - 1) / kGrain * kGrain;
    if (!pool) {
        auto* h = static_cast<Header*>(::operator new(sizeof(Header) + size));
        *h = {nullptr, size, nullptr};
        return h + 1;
    }
    FreeList* own = nullptr;
    for (auto& list : pool->lists_)
        if (list.size == size) {
            own = &list;
            break;
        }
    // Else the smallest free block that holds n: when more things of one size live at once than ever
    // before, a larger block left free by something else serves, rather than a new allocation.
    FreeList* best = own && own->head ? own : nullptr;
    if (!best)
        for (auto& list : pool->lists_)
            if (list.size > size && list.head && (!best || list.size < best->size)) best = &list;
    if (best) {
        Header* h = best->head;
        best->head = h->next;
        return h + 1;
    }
    if (!own) own = &pool->lists_.emplace_back(FreeList{size, nullptr, 0});
    return pool->grow(*own);
}

// Doubles the blocks of one size each time they run out, in one allocation: a round that keeps more things
// at once than any before asks for memory a few times, not once for each new thing.
void* FramePool::grow(FreeList& list) {
    const std::size_t count = std::max<std::size_t>(1, list.made), stride = sizeof(Header) + list.size;
    auto* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + count * stride));
    chunk->next = chunks_;
    chunks_ = chunk;
    char* blocks = reinterpret_cast<char*>(chunk + 1);
    for (std::size_t i = 1; i < count; ++i) {
        auto* h = reinterpret_cast<Header*>(blocks + i * stride);
        *h = {this, list.size, list.head};
        list.head = h;
    }
    list.made += count;
    auto* first = reinterpret_cast<Header*>(blocks);
    *first = {this, list.size, nullptr};
    return first + 1;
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
}

FramePool::~FramePool() {
    while (Chunk* c = chunks_) {
        chunks_ = c->next;
        ::operator delete(c);
    }
}

}  // namespace engine
