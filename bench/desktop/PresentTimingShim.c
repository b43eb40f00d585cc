// Preloaded into the game (LD_PRELOAD) by run.sh: times every SDL_UpdateWindowSurfaceRects and
// appends one line per call to the file named by PRESENT_TIMING_FILE: the call's start and its
// duration, in microseconds (the start on the wall clock, which a script can read too). Lines are written as they come, so that
// the figures survive however the program ends.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef int (*UpdateRects)(void* window, const void* rects, int count);

static double NowMicroseconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static UpdateRects next;
    static FILE* out;
    if (!next) {
        next = (UpdateRects)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
        const char* path = getenv("PRESENT_TIMING_FILE");
        out = path ? fopen(path, "a") : NULL;
        if (out)
            setvbuf(out, NULL, _IOLBF, 0);
    }
    const double start = NowMicroseconds();
    const int result = next(window, rects, count);
    if (out)
        fprintf(out, "%.1f %.1f\n", start, NowMicroseconds() - start);
    return result;
}
