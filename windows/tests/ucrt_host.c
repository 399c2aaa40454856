/*
 * corvane-ucrt-host: an MSVC-built game's console, as far as the order of
 * its lines goes. Compiled by clang for the MSVC target and linked by
 * lld-link against CorvaneC.lib and ucrtbase.dll, the Universal C runtime
 * that MSVC 2015 and later link: its text goes through ucrtbase's stdio,
 * which holds it in its buffer when standard output is a file, until the
 * runtime's own fflush or exit. Its lines and the library's must come out
 * in the order they were given.
 */
#include <CorvaneLib/corvane.h>

typedef struct FILE FILE;
__declspec(dllimport) FILE* __cdecl __acrt_iob_func(unsigned index);
__declspec(dllimport) int __cdecl fputs(const char* text, FILE* stream);
__declspec(dllimport) __declspec(noreturn) void __cdecl exit(int status);

void start(void) {
    FILE* out = __acrt_iob_func(1);
    cv_device device = {.size = sizeof device};
    fputs("host: before cv_init\n", out);
    cv_init();
    fputs("host: after cv_init\n", out);
    cv_get_device(&device);
    fputs("host: after cv_get_device\n", out);
    exit(0); /* flushes the runtime's streams */
}
