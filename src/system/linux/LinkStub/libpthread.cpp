// A stand-in for the libpthread.so.0 of glibc 2.17, used only when the
// libraries are linked, never loaded: see LinkStub/README.md. Each function
// traps should this file ever be loaded by mistake. The types do not matter
// to the linker, which sees names and versions only, so <pthread.h> is left
// out (its declarations would clash with these).
#define CORVANE_LINK_STUB(name) \
    extern "C" __attribute__((visibility("default"))) void name() { __builtin_trap(); }

CORVANE_LINK_STUB(pthread_create)
CORVANE_LINK_STUB(pthread_join)
CORVANE_LINK_STUB(pthread_once)
CORVANE_LINK_STUB(pthread_key_create)
CORVANE_LINK_STUB(pthread_key_delete)
CORVANE_LINK_STUB(pthread_getspecific)
CORVANE_LINK_STUB(pthread_setspecific)
CORVANE_LINK_STUB(pthread_rwlock_init)
CORVANE_LINK_STUB(pthread_rwlock_destroy)
CORVANE_LINK_STUB(pthread_rwlock_rdlock)
CORVANE_LINK_STUB(pthread_rwlock_tryrdlock)
CORVANE_LINK_STUB(pthread_rwlock_wrlock)
CORVANE_LINK_STUB(pthread_rwlock_trywrlock)
CORVANE_LINK_STUB(pthread_rwlock_unlock)
