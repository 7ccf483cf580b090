#pragma once
// A standard allocator over the engine's block pool, so that objects and lists made and dropped during a
// round reuse the memory of earlier ones. A null pool allocates plainly.
#include <cstddef>
#include <type_traits>

#include "engine/core/sequence/frame_pool.h"

namespace engine {

template <class T>
class PoolAllocator {
public:
    using value_type = T;
    // An empty list handed a pooled one takes its pool with it.
    using propagate_on_container_move_assignment = std::true_type;

    explicit PoolAllocator(FramePool* pool = nullptr) : pool_(pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& o) : pool_(o.pool()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(FramePool::allocate(pool_, n * sizeof(T))); }
    void deallocate(T* p, std::size_t) { FramePool::release(p); }
    FramePool* pool() const { return pool_; }

    // Any two can free each other's blocks: each block knows its pool.
    template <class U>
    bool operator==(const PoolAllocator<U>&) const {
        return true;
    }

private:
    FramePool* pool_;
};

}  // namespace engine
