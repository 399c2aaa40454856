// A library that binds a pthread function to its glibc 2.2.5 version but
// takes it from libc.so.6, as a plain .symver pin does on glibc 2.34 and
// later: the baseline check must refuse it, since glibc before 2.34 has the
// function in libpthread.so.0 only and its loader would not look there.
#include <pthread.h>

__asm__(".symver pthread_key_create,pthread_key_create@GLIBC_2.2.5");

extern "C" __attribute__((visibility("default"))) int corvane_pthread_from_libc() {
    pthread_key_t key;
    return pthread_key_create(&key, nullptr);
}
