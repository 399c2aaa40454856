/*
 * corvane-watch-frames: a Windows game's view of the dock watch, run under
 * Wine by WatchUnderWineTest on a handheld Steam Deck's files. Two modes:
 *
 *   corvane-watch-frames frames MS AT_MS PATH TEXT
 *       a game loop of 16 ms frames for MS milliseconds, each calling
 *       cv_watch_check once; at AT_MS it writes TEXT (in place) over the
 *       file PATH, as a charger plugged in does. Prints
 *       "frames=N longest_check_us=L reported_ms=R fd=F", R the milliseconds
 *       from the write to the first check that reported charging (-1: none).
 *   corvane-watch-frames churn N
 *       one watch opened, then N more opened and closed: "churn
 *       threads_of_an_open=A threads_grew=T handles_grew=H", A the threads
 *       the first open added, T and H this process's threads (a Toolhelp
 *       snapshot) and handles (GetProcessHandleCount) after against before.
 */
#include <CorvaneLib/corvane.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
/* after windows.h, whose types it uses */
#include <tlhelp32.h>

static LONGLONG ticks_per_second;

static double now_ms(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * 1000.0 / (double)ticks_per_second;
}

static int write_over(const char* path, const char* text) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD written = 0;
    int ok;
    if (file == INVALID_HANDLE_VALUE) return 0;
    ok = WriteFile(file, text, (DWORD)strlen(text), &written, NULL) && written == strlen(text);
    CloseHandle(file);
    return ok;
}

static int frames(double run_ms, double at_ms, const char* path, const char* text) {
    cv_watch* watch = NULL;
    cv_dock_signals dock;
    int changed = 0, frame_count = 0, written = 0;
    double start, longest = 0.0, written_at = 0.0, reported = -1.0;
    if (cv_watch_open(&watch) != CV_OK) {
        printf("fail: cv_watch_open\n");
        return 1;
    }
    memset(&dock, 0, sizeof dock);
    dock.size = sizeof dock;
    start = now_ms();
    while (now_ms() - start < run_ms) {
        double before, took;
        if (!written && now_ms() - start >= at_ms) {
            if (!write_over(path, text)) {
                printf("fail: write %s (%lu)\n", path, (unsigned long)GetLastError());
                cv_watch_close(watch);
                return 1;
            }
            written = 1;
            written_at = now_ms();
        }
        before = now_ms();
        if (cv_watch_check(watch, &dock, &changed) != CV_OK) {
            printf("fail: cv_watch_check\n");
            cv_watch_close(watch);
            return 1;
        }
        took = now_ms() - before;
        if (took > longest) longest = took;
        if (written && reported < 0 && changed && dock.charging) reported = now_ms() - written_at;
        ++frame_count;
        Sleep(16);
    }
    printf("frames=%d longest_check_us=%.0f reported_ms=%.0f fd=%d\n", frame_count,
           longest * 1000.0, reported, cv_watch_fd(watch));
    cv_watch_close(watch);
    return 0;
}

static int thread_count(void) {
    const DWORD self = GetCurrentProcessId();
    THREADENTRY32 entry;
    int count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1000000;
    entry.dwSize = sizeof entry;
    if (Thread32First(snapshot, &entry)) {
        do {
            if (entry.th32OwnerProcessID == self) ++count;
            entry.dwSize = sizeof entry;
        } while (Thread32Next(snapshot, &entry));
    }
    CloseHandle(snapshot);
    return count;
}

static int handle_count(void) {
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? (int)count : -1000000;
}

static int churn(long times) {
    long i;
    const int threads = thread_count(), handles = handle_count();
    int open_adds;
    cv_watch* first = NULL;
    if (cv_watch_open(&first) != CV_OK) {
        printf("fail: cv_watch_open\n");
        return 1;
    }
    open_adds = thread_count() - threads;
    cv_watch_close(first);
    for (i = 0; i < times; ++i) {
        cv_watch* watch = NULL;
        if (cv_watch_open(&watch) != CV_OK) {
            printf("fail: cv_watch_open in round %ld\n", i);
            return 1;
        }
        cv_watch_close(watch);
    }
    printf("churn threads_of_an_open=%d threads_grew=%d handles_grew=%d\n", open_adds,
           thread_count() - threads, handle_count() - handles);
    return 0;
}

int main(int argc, char** argv) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    ticks_per_second = frequency.QuadPart;
    if (cv_init() != CV_OK) {
        printf("fail: cv_init\n");
        return 1;
    }
    fflush(stdout);
    if (argc == 6 && strcmp(argv[1], "frames") == 0) {
        return frames(atof(argv[2]), atof(argv[3]), argv[4], argv[5]);
    }
    if (argc == 3 && strcmp(argv[1], "churn") == 0) return churn(atol(argv[2]));
    printf("usage: corvane-watch-frames frames MS AT_MS PATH TEXT | churn N\n");
    return 2;
}
