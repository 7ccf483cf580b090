#pragma once
// Keeps the memory of ended sequences, dropped objects, behaviours and their lists by size for the next ones,
// so that a behaviour relaunching its sequence every few frames, or a round cloning and destroying leaves,
// allocates nothing once warm; a request takes the smallest free block that holds it, and the blocks of a
// size double when they run out. Does not shrink before the engine goes.
#include <cstddef>
#include <vector>

namespace engine {

class FramePool {
public:
    FramePool() = default;
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;
    ~FramePool();

    // A block of at least n bytes; pool may be null (plain allocation).
    static void* allocate(FramePool* pool, std::size_t n);
    // Gives a block from allocate back to the pool it came from.
    static void release(void* block);

private:
    struct Header;
    struct Chunk;
    struct FreeList {
        std::size_t size;
        Header* head;
        std::size_t made;  // blocks of this size asked for so far
    };
    void* grow(FreeList& list);
    std::vector<FreeList> lists_;
    Chunk* chunks_ = nullptr;
};

}  // namespace engine
