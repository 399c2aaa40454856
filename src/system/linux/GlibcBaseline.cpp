// Keeps the library's needs of glibc at version 2.17 (see LinuxCalls.h).

// glibc 2.32's <sys/single_threaded.h> declares __libc_single_threaded, and
// libstdc++'s headers (shared_ptr's counts, std::string) read it to skip
// atomic instructions in a process with one thread; a reference to it asks
// for GLIBC_2.32. This hidden definition answers every reference inside the
// library instead: 0 says "maybe several threads", so the counts are always
// updated atomically, which is correct in any process. Hidden, it is neither
// exported nor taken from glibc.
extern "C" {
__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;
}
