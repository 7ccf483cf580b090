/* Counts the draw calls a program makes: LD_PRELOAD it; the total is printed when the program ends. Counts its
   allocations too, every thread's: frogpond --stats finds frog_allocations() when this is preloaded and prints
   the allocations per frame of steady play. */
#define _GNU_SOURCE
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdio.h>

static unsigned long draws;

static void report(void) __attribute__((destructor));
static unsigned long allocations;
static void report(void) { fprintf(stdout, "draw calls: %lu\nallocations: %lu\n", draws, allocations); }

GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static void (*real)(GLenum, GLsizei, GLenum, const void*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "glDrawElements");
    ++draws;
    real(mode, count, type, indices);
}

GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static void (*real)(GLenum, GLint, GLsizei);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "glDrawArrays");
    ++draws;
    real(mode, first, count);
}

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static void counted(void) { __atomic_fetch_add(&allocations, 1, __ATOMIC_RELAXED); }

unsigned long frog_allocations(void) { return __atomic_load_n(&allocations, __ATOMIC_RELAXED); }

void* malloc(size_t n) {
    counted();
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t size) {
    counted();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t n) {
    counted();
    return __libc_realloc(p, n);
}

void* memalign(size_t alignment, size_t n) {
    counted();
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
    counted();
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
    counted();
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
