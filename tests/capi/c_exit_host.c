/*
 * corvane-c-exit-host: a C99 host whose threads keep asking libCorvaneC while
 * main returns. Four detached threads ask every struct query and the dock
 * signals in a loop, with a sink that drops the library's texts; main
 * returns once each thread has gone round a few times, so that exit, and the
 * static destructors of both libraries, catch threads inside the library.
 *
 * Any status other than CV_OK (or CV_TRUNCATED for the texts) ends the
 * process at once with status 3 and a line on standard error; otherwise it
 * prints "c.exit=leaving" and exits 0 from main.
 */
#define _POSIX_C_SOURCE 200809L
#include <CorvaneLib/corvane.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define THREADS 4

static pthread_mutex_t rounds_lock = PTHREAD_MUTEX_INITIALIZER;
static long rounds = 0;

static void drop_text(void* context, int32_t stream, const char* text, size_t size) {
    (void)context;
    (void)stream;
    (void)text;
    (void)size;
}

static void fail(const char* query) {
    /* write() and _exit(): the process may be exiting on another thread. */
    const char start[] = "c.exit.fail=";
    if (write(STDERR_FILENO, start, sizeof start - 1) < 0 ||
        write(STDERR_FILENO, query, strlen(query)) < 0 || write(STDERR_FILENO, "\n", 1) < 0) {
        _exit(4);
    }
    _exit(3);
}

static int answered(int32_t status) { return status == CV_OK || status == CV_TRUNCATED; }

static void* ask_for_ever(void* unused) {
    (void)unused;
    for (;;) {
        cv_device device;
        cv_battery battery;
        cv_cpu cpu;
        cv_os os;
        cv_dock_signals signals;
        device.size = sizeof device;
        battery.size = sizeof battery;
        cpu.size = sizeof cpu;
        os.size = sizeof os;
        signals.size = sizeof signals;
        if (cv_get_dock_signals(&signals) != CV_OK) fail("cv_get_dock_signals");
        if (cv_get_device(&device) != CV_OK) fail("cv_get_device");
        if (cv_get_battery(&battery) != CV_OK) fail("cv_get_battery");
        if (!answered(cv_get_cpu(&cpu))) fail("cv_get_cpu");
        if (!answered(cv_get_os(&os))) fail("cv_get_os");
        if (cv_is_linux() != 1) fail("cv_is_linux");
        cv_is_docked();
        pthread_mutex_lock(&rounds_lock);
        ++rounds;
        pthread_mutex_unlock(&rounds_lock);
    }
    return NULL;
}

int main(void) {
    pthread_attr_t detached;
    long seen = 0;
    int i;
    if (cv_init() != CV_OK) return 1;
    cv_set_console_sink(drop_text, NULL);
    pthread_attr_init(&detached);
    pthread_attr_setdetachstate(&detached, PTHREAD_CREATE_DETACHED);
    for (i = 0; i < THREADS; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &detached, ask_for_ever, NULL) != 0) return 1;
    }
    while (seen < 2 * THREADS) {
        struct timespec pause = {0, 1000000};
        nanosleep(&pause, NULL);
        pthread_mutex_lock(&rounds_lock);
        seen = rounds;
        pthread_mutex_unlock(&rounds_lock);
    }
    printf("c.exit=leaving\n");
    fflush(stdout);
    return 0;
}
