/*
 * A libCorvaneC.so.1 as an older release was for the bindings' tests: it has
 * every function but cv_get_hardware, and fills cv_dock_signals as the
 * struct's first version (60 bytes, no `docked`). Built with
 * CORVANE_WITH_HARDWARE, it is one with cv_get_hardware and cv_get_controllers
 * instead, which fill a made-up handheld's records (the values of the
 * bindings' test). Built with
 * CORVANE_FIRST_VERSION, it is the first release's: the functions of the
 * first C interface only (no cv_machine_report, no cv_watch_*, no
 * cv_get_hardware). Built with CORVANE_WATCH_BY_CLOCK, it is the library as
 * a sandbox has it: every watch goes by its reader's clock, with no
 * descriptor (cv_watch_fd gives -1). Each function forwards to
 * the library built here (CORVANE_REAL_LIBRARY), opened locally, so that
 * lookups by name in the process (dlsym(RTLD_DEFAULT)) do not find the real
 * one's cv_get_hardware.
 */
#include <CorvaneLib/corvane.h>
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static void* real(const char* name) {
    static void* library = NULL;
    if (library == NULL) library = dlopen(CORVANE_REAL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    return library != NULL ? dlsym(library, name) : NULL;
}

#define FORWARD(type, name, parameters, arguments)        \
    EXPORT type name parameters {                         \
        type(*f) parameters = (type(*) parameters)real(#name); \
        return f arguments;                               \
    }

FORWARD(int32_t, cv_init, (void), ())
FORWARD(const char*, cv_version, (void), ())
FORWARD(int, cv_is_linux, (void), ())
FORWARD(int, cv_is_wine, (void), ())
FORWARD(int, cv_is_docked, (void), ())
FORWARD(int32_t, cv_get_device, (cv_device * r), (r))
FORWARD(int32_t, cv_get_battery, (cv_battery * r), (r))
FORWARD(int32_t, cv_get_cpu, (cv_cpu * r), (r))
FORWARD(int32_t, cv_get_os, (cv_os * r), (r))
FORWARD(int, cv_cpu_has_flag, (const char* flag), (flag))
FORWARD(size_t, cv_cpu_flags, (char* buffer, size_t size), (buffer, size))
#ifndef CORVANE_FIRST_VERSION
FORWARD(size_t, cv_machine_report, (char* buffer, size_t size), (buffer, size))
FORWARD(int32_t, cv_watch_open, (cv_watch * *watch), (watch))
#ifdef CORVANE_WATCH_BY_CLOCK
EXPORT int cv_watch_fd(const cv_watch* watch) {
    (void)watch;
    return -1;
}
#else
FORWARD(int, cv_watch_fd, (const cv_watch* watch), (watch))
#endif
#endif

EXPORT void cv_set_console_sink(cv_console_sink sink, void* context) {
    void (*f)(cv_console_sink, void*) = (void (*)(cv_console_sink, void*))real("cv_set_console_sink");
    f(sink, context);
}

#ifndef CORVANE_FIRST_VERSION
EXPORT void cv_watch_close(cv_watch* watch) {
    void (*f)(cv_watch*) = (void (*)(cv_watch*))real("cv_watch_close");
    f(watch);
}
#endif

#ifdef CORVANE_WITH_HARDWARE
/* The bindings declare this layout of their own: it must be the header's. */
_Static_assert(sizeof(cv_hardware) == 4 * 3 + 64 * 2 + 4 * 9, "cv_hardware's layout");

EXPORT int32_t cv_get_hardware(cv_hardware* h) {
    if (h == NULL || h->size < sizeof *h) return CV_BAD_ARGUMENT;
    h->size = sizeof *h;
    h->form_factor = 3;
    h->known = 1;
    strcpy(h->vendor, "Valve");
    strcpy(h->model, "Jupiter \xc3\xa9");
    h->controller_vendor_id = 0x28de;
    h->controller_product_id = 0x1205;
    h->panel_width = 800;
    h->panel_height = 1280;
    h->panel_orientation = 3;
    h->panel_refresh_hz = 60;
    h->panel_width_mm = 100;
    h->panel_height_mm = 160;
    h->docked = 0;
    return CV_OK;
}

_Static_assert(sizeof(cv_controllers) == 4 * 3 + 8 * 4 * 5, "cv_controllers's layout");

/* Nine controllers, eight listed: the Deck's own first, a DualSense last. */
EXPORT int32_t cv_get_controllers(cv_controllers* c) {
    if (c == NULL || c->size < sizeof *c) return CV_BAD_ARGUMENT;
    memset(c, 0, sizeof *c);
    c->size = sizeof *c;
    c->count = 9;
    c->prompts = CV_PAD_PLAYSTATION;
    c->controllers[0].vendor_id = 0x28de;
    c->controllers[0].product_id = 0x1205;
    c->controllers[0].family = CV_PAD_STEAM;
    c->controllers[0].bus = CV_BUS_USB;
    c->controllers[0].built_in = 1;
    c->controllers[7].vendor_id = 0x054c;
    c->controllers[7].product_id = 0x0ce6;
    c->controllers[7].family = CV_PAD_PLAYSTATION;
    c->controllers[7].bus = CV_BUS_BLUETOOTH;
    return CV_OK;
}
#endif

/* Version 1 of the struct: a larger caller's struct is filled up to 60 bytes. */
static void as_version_1(cv_dock_signals* signals) {
#ifdef CORVANE_WITH_HARDWARE
    return;
#endif
    if (signals != NULL && signals->size > CV_DOCK_SIGNALS_SIZE_V1) {
        signals->size = CV_DOCK_SIGNALS_SIZE_V1;
    }
}

EXPORT int32_t cv_get_dock_signals(cv_dock_signals* signals) {
    int32_t (*f)(cv_dock_signals*) = (int32_t(*)(cv_dock_signals*))real("cv_get_dock_signals");
    as_version_1(signals);
    return f(signals);
}

#ifndef CORVANE_FIRST_VERSION
EXPORT int32_t cv_watch_check(cv_watch* watch, cv_dock_signals* signals, int* changed) {
    int32_t (*f)(cv_watch*, cv_dock_signals*, int*) =
        (int32_t(*)(cv_watch*, cv_dock_signals*, int*))real("cv_watch_check");
    as_version_1(signals);
    return f(watch, signals, changed);
}
#endif
