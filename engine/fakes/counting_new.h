#pragma once
// Counts every allocation of the program that includes it. Include it from one file of a program only:
// it replaces the global operator new and delete.
#include <cstdlib>
#include <new>

namespace counting {
inline long long allocations = 0;
}  // namespace counting

void* operator new(std::size_t n) {
    ++counting::allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// std::stable_sort's buffer comes from the nothrow form: it must pair with the deletes below too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++counting::allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
