/* Counts the draw calls a program makes: LD_PRELOAD it; the total is printed when the program ends. */
#define _GNU_SOURCE
#include <GLES2/gl2.h>
#include <dlfcn.h>
#include <stdio.h>

static unsigned long draws;

static void report(void) __attribute__((destructor));
static void report(void) { fprintf(stdout, "draw calls: %lu\n", draws); }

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
