/*
 * corvane-unload-host: a host that unloads CorvaneC.dll while one of its
 * threads that queried lives on, as an engine unloads a native plugin (an
 * editor's domain reload). The DLL is loaded by name at run time, as
 * engines do; a worker thread asks for the battery and waits; the main
 * thread unloads the DLL, lets the worker go and waits up to 5 s for it to
 * end. Prints "key=value" lines; exits with 0 when the worker ended.
 */
#define WIN32_LEAN_AND_MEAN
#include <CorvaneLib/corvane.h>
#include <stdio.h>
#include <windows.h>

typedef int32_t (*init_function)(void);
typedef int32_t (*battery_function)(cv_battery*);

static battery_function get_battery;
static HANDLE queried;
static HANDLE go_on;

static DWORD WINAPI worker(void* unused) {
    cv_battery battery = {sizeof battery, 0, 0, 0};
    (void)unused;
    printf("worker.battery.status=%d\n", (int)get_battery(&battery));
    fflush(stdout);
    SetEvent(queried);
    WaitForSingleObject(go_on, INFINITE);
    return 0;
}

/* Through a pointer to a function without parameters, the type that
 * stands for any function. */
static void (*look_up(HMODULE library, const char* name))(void) {
    return (void (*)(void))GetProcAddress(library, name);
}

int main(void) {
    HMODULE library = LoadLibraryW(L"CorvaneC.dll");
    HANDLE thread;
    DWORD waited;
    init_function init;
    if (library == NULL) {
        printf("load=failed\n");
        return 2;
    }
    init = (init_function)look_up(library, "cv_init");
    get_battery = (battery_function)look_up(library, "cv_get_battery");
    if (init == NULL || get_battery == NULL) {
        printf("look-up=failed\n");
        return 2;
    }
    printf("init=%d\n", (int)init());
    fflush(stdout);
    queried = CreateEventW(NULL, TRUE, FALSE, NULL);
    go_on = CreateEventW(NULL, TRUE, FALSE, NULL);
    thread = CreateThread(NULL, 0, worker, NULL, 0, NULL);
    WaitForSingleObject(queried, INFINITE);

    printf("free=%d\n", FreeLibrary(library) ? 1 : 0);
    fflush(stdout);
    SetEvent(go_on);
    waited = WaitForSingleObject(thread, 5000);
    printf("worker.ended=%d\n", waited == WAIT_OBJECT_0 ? 1 : 0);
    fflush(stdout);
    /* A worker that did not end would keep the process from ending. */
    if (waited != WAIT_OBJECT_0) TerminateProcess(GetCurrentProcess(), 1);
    return 0;
}
