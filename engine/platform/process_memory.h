#pragma once
// How memory this program frees goes back to the system. The C library keeps what it frees for later
// allocations, resident all the while, and takes ever larger blocks onto its heap as large ones are freed:
// after a few scene changes a scene's pictures (a driver's texture copies are plain allocations) would stay
// resident beside the next scene's. Does nothing where the C library offers no say.
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

// Blocks at least this large get a mapping of their own, given back as soon as they are freed: every
// picture page is, a frame's own buffers are not.
constexpr size_t kOwnMappingBytes = size_t(512) << 10;

// Call first thing in main: fixes that size, which the C library would otherwise raise as it goes.
inline void keepLargeBlocksApart() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
#endif
}

// Gives back the whole free pages the C library holds, after a lot was freed (the last scene's pictures).
inline void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace engine
