// libCorvaneC carries its C++ runtime inside (libstdc++ linked statically,
// its names kept local), so that it loads where the host's libstdc++ is older
// than the build machine's, or missing. The runtime's archive was compiled
// against the build machine's glibc, and some of its members ask for newer
// symbol versions than the 2.17 the library keeps to (LinuxCalls.h). The link
// sends those references here (ld --wrap=NAME makes a reference to NAME one
// to __wrap_NAME), and each goes on to a function as old as glibc 2.17.
// (Members that the library does not use, such as std::random_device's
// getentropy and arc4random, are dropped by --gc-sections with their needs.)
#include <pthread.h>

// pthread_once, used by std::locale's set-up: glibc 2.34 gave it a new
// version when libpthread moved into libc, and keeps the first one
// (GLIBC_2.2.5, in libpthread.so.0 before 2.34) as an alias.
// (GLIBC_2.2.5 is x86-64's first version; elsewhere the call goes on to the
// default one.)
#if defined(__x86_64__)
extern "C" int corvane_pthread_once_2_2_5(pthread_once_t* once, void (*init)());
__asm__(".symver corvane_pthread_once_2_2_5,pthread_once@GLIBC_2.2.5");
#define CORVANE_OLD_PTHREAD_ONCE corvane_pthread_once_2_2_5
#else
extern "C" int __real_pthread_once(pthread_once_t* once, void (*init)());
#define CORVANE_OLD_PTHREAD_ONCE __real_pthread_once
#endif

extern "C" __attribute__((visibility("hidden"))) int __wrap_pthread_once(pthread_once_t* once,
                                                                         void (*init)()) {
    return CORVANE_OLD_PTHREAD_ONCE(once, init);
}
