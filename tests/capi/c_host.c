/*
 * corvane-c-host: a C99 host of libCorvaneC for the tests. It calls cv_init
 * (unless --no-init comes first), then each query named on its command line,
 * and prints each answer as corvane-e2e-host prints the C++ answer (same
 * keys, same escaping, "cpu=null" for no answer), so that a test can compare
 * the two line for line. Lines of its own that have no C++ counterpart start
 * with "c.".
 *
 *     corvane-c-host [--no-init] QUERY...
 *
 *   cpu device os battery docked linux wine   as corvane-e2e-host, with
 *                        c.<query>.status=<status> (cpu: without cpu.flags)
 *   hardware             cv_get_hardware as corvane-e2e-host's hardware, with
 *                        c.hardware.status
 *   controllers          cv_get_controllers as corvane-e2e-host's controllers,
 *                        with c.controllers.status
 *   criteria             cv_get_dock_signals as corvane-e2e-host's criteria,
 *                        then c.criteria.weights, .score, .threshold, .docked
 *   flags                cv_cpu_flags into a large buffer: cpu.flags=...
 *   flags-in:N           cv_cpu_flags into a buffer of exactly N bytes (null
 *                        for 0): c.flags.needed=, c.flags.text=
 *   has-flag:NAME        c.has_flag.NAME=0|1
 *   version              c.version=
 *   header-version       corvane.h's CV_VERSION_MAJOR, _MINOR, _PATCH:
 *                        c.header_version=MAJOR.MINOR.PATCH
 *   arguments            the argument rules of every struct function (and of
 *                        the watch functions), checked here: c.arguments=ok or
 *                        c.arguments.fail lines
 *   flag-lengths         cv_cpu_flags at every buffer length up to the list's
 *                        size: c.flag_lengths=ok or c.flag_lengths.fail lines
 *   sink:QUERY           QUERY with a console sink set, then each text the
 *                        sink took: c.sink.out= or c.sink.err= (escaped)
 *   sink-swaps           sinks replaced, restored and set from within a
 *                        sink: c.sink_swaps=ok or c.sink_swaps.fail lines
 *   report               cv_machine_report: c.report.needed=, then the report
 *                        as written between lines c.report.begin and
 *                        c.report.end
 *   report-sizes         cv_machine_report at the buffer sizes that matter:
 *                        c.report_sizes=ok or c.report_sizes.fail lines
 *
 * Exits 0, or 2 on an unknown query.
 */
#include <CorvaneLib/corvane.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* status_name(int32_t status) {
    switch (status) {
        case CV_OK:
            return "CV_OK";
        case CV_NOT_INITIALISED:
            return "CV_NOT_INITIALISED";
        case CV_UNAVAILABLE:
            return "CV_UNAVAILABLE";
        case CV_BAD_ARGUMENT:
            return "CV_BAD_ARGUMENT";
        case CV_TRUNCATED:
            return "CV_TRUNCATED";
    }
    return "?";
}

/* The enumerator names of corvane-probe, or the number. */
static void print_enum(const char* key, int32_t value, const char* const* names, int count) {
    if (value >= 0 && value < count && names[value] != NULL) {
        printf("%s=%s\n", key, names[value]);
    } else {
        printf("%s=%d\n", key, (int)value);
    }
}

/* As corvane-e2e-host: \\, \r, \n, \t and other control bytes escaped. */
static void print_text(const char* key, const char* text) {
    const unsigned char* p;
    printf("%s=", key);
    for (p = (const unsigned char*)text; *p != '\0'; ++p) {
        if (*p == '\\') {
            fputs("\\\\", stdout);
        } else if (*p == '\r') {
            fputs("\\r", stdout);
        } else if (*p == '\n') {
            fputs("\\n", stdout);
        } else if (*p == '\t') {
            fputs("\\t", stdout);
        } else if (*p < 0x20 || *p == 0x7f) {
            printf("\\x%02x", *p);
        } else {
            putchar(*p);
        }
    }
    putchar('\n');
}

static int filled(int32_t status) { return status == CV_OK || status == CV_TRUNCATED; }

static void print_cpu(void) {
    cv_cpu cpu = {.size = sizeof cpu};
    int32_t status = cv_get_cpu(&cpu);
    if (filled(status)) {
        print_text("cpu.vendor_id", cpu.vendor_id);
        print_text("cpu.model_name", cpu.model_name);
        printf("cpu.physical_cores=%d\n", (int)cpu.physical_cores);
        printf("cpu.logical_cores=%d\n", (int)cpu.logical_cores);
        printf("cpu.flag_count=%d\n", (int)cpu.flag_count);
    } else {
        printf("cpu=null\n");
    }
    printf("c.cpu.status=%s\n", status_name(status));
}

static void print_flags(void) {
    static char buffer[1 << 16];
    size_t needed = cv_cpu_flags(buffer, sizeof buffer);
    if (needed == 0) {
        printf("cpu=null\n");
    } else {
        print_text("cpu.flags", buffer);
    }
    printf("c.flags.needed=%zu\n", needed);
}

static void print_flags_in(size_t size) {
    char* buffer = size > 0 ? malloc(size) : NULL;
    size_t needed;
    if (size > 0 && buffer == NULL) return;
    needed = cv_cpu_flags(buffer, size);
    printf("c.flags.needed=%zu\n", needed);
    print_text("c.flags.text", buffer != NULL ? buffer : "");
    free(buffer);
}

static void print_device(void) {
    static const char* const platforms[] = {"UNKNOWN", "OTHER", "LINUX"};
    static const char* const devices[] = {"UNKNOWN", "DESKTOP", "LAPTOP", NULL, "STEAM_DECK"};
    static const char* const models[] = {"NONE", "UNKNOWN", "APU_0405", "APU_0932"};
    cv_device device = {.size = sizeof device};
    int32_t status = cv_get_device(&device);
    if (filled(status)) {
        print_enum("device.platform", device.platform, platforms, 3);
        print_enum("device.device", device.device, devices, 5);
        print_enum("device.steam_deck_model", device.steam_deck_model, models, 4);
    } else {
        printf("device=null\n");
    }
    printf("c.device.status=%s\n", status_name(status));
}

static void print_os(void) {
    cv_os os = {.size = sizeof os};
    int32_t status = cv_get_os(&os);
    if (filled(status)) {
        print_text("os.name", os.name);
        printf("os.version=%d\n", (int)os.version);
        print_text("os.id", os.id);
        print_text("os.version_id", os.version_id);
        print_text("os.version_codename", os.version_codename);
        print_text("os.pretty_name", os.pretty_name);
        print_text("os.variant_id", os.variant_id);
    } else {
        printf("os=null\n");
    }
    printf("c.os.status=%s\n", status_name(status));
}

static void print_battery(void) {
    cv_battery battery = {.size = sizeof battery};
    int32_t status = cv_get_battery(&battery);
    if (filled(status)) {
        printf("battery.has_battery=%d\n", (int)battery.has_battery);
        printf("battery.is_connected_to_ac=%d\n", (int)battery.is_connected_to_ac);
        printf("battery.battery_percent=%d\n", (int)battery.battery_percent);
    } else {
        printf("battery=null\n");
    }
    printf("c.battery.status=%s\n", status_name(status));
}

static void print_criteria(void) {
    cv_dock_signals s = {.size = sizeof s};
    int32_t status = cv_get_dock_signals(&s);
    if (filled(status)) {
        printf("criteria.charging=%d\n", (int)s.charging);
        printf("criteria.external_monitor=%d\n", (int)s.external_monitor);
        printf("criteria.native_resolution=%d\n", s.non_native_resolution ? 0 : 1);
        printf("criteria.keyboard=%d\n", (int)s.keyboard);
        printf("criteria.mouse=%d\n", (int)s.mouse);
        printf("criteria.controller=%d\n", (int)s.external_controller);
        printf("c.criteria.weights=%d %d %d %d %d %d\n", (int)s.charging_weight,
               (int)s.external_monitor_weight, (int)s.non_native_resolution_weight,
               (int)s.keyboard_weight, (int)s.mouse_weight, (int)s.external_controller_weight);
        printf("c.criteria.score=%d\n", (int)s.score);
        printf("c.criteria.threshold=%d\n", (int)s.threshold);
        printf("c.criteria.docked=%d\n", (int)s.docked);
    } else {
        printf("criteria=null\n");
    }
    printf("c.criteria.status=%s\n", status_name(status));
}

static void print_hardware(void) {
    static const char* const forms[] = {"UNKNOWN", "DESKTOP", "LAPTOP", "HANDHELD", "CONSOLE"};
    static const char* const orientations[] = {"NONE", "NORMAL", "BOTTOM_UP", "LEFT_UP",
                                               "RIGHT_UP"};
    cv_hardware h = {.size = sizeof h};
    int32_t status = cv_get_hardware(&h);
    if (filled(status)) {
        const int orientation = (int)h.panel_orientation + 1;
        print_enum("hardware.form_factor", h.form_factor, forms, 5);
        printf("hardware.known=%d\n", (int)h.known);
        print_text("hardware.vendor", h.vendor);
        print_text("hardware.model", h.model);
        printf("hardware.controller=%04x:%04x\n", (unsigned)h.controller_vendor_id,
               (unsigned)h.controller_product_id);
        printf("hardware.panel=%dx%d %s %dHz %dx%dmm\n", (int)h.panel_width, (int)h.panel_height,
               orientation >= 0 && orientation < 5 ? orientations[orientation] : "?",
               (int)h.panel_refresh_hz, (int)h.panel_width_mm, (int)h.panel_height_mm);
        printf("hardware.docked=%d\n", (int)h.docked);
    } else {
        printf("hardware=null\n");
    }
    printf("c.hardware.status=%s\n", status_name(status));
}

static void print_controllers(void) {
    static const char* const families[] = {"NONE",        "GENERIC",  "XBOX",
                                           "PLAYSTATION", "NINTENDO", "STEAM"};
    static const char* const buses[] = {"OTHER", "USB", "BLUETOOTH"};
    cv_controllers c = {.size = sizeof c};
    int32_t status = cv_get_controllers(&c);
    if (filled(status)) {
        int i;
        printf("controllers.count=%d\n", (int)c.count);
        print_enum("controllers.prompts", c.prompts, families, 6);
        for (i = 0; i < c.count && i < CV_MAX_CONTROLLERS; ++i) {
            const cv_controller* pad = &c.controllers[i];
            printf("controller=%04x:%04x %s %s%s\n", (unsigned)pad->vendor_id,
                   (unsigned)pad->product_id,
                   pad->family >= 0 && pad->family < 6 ? families[pad->family] : "?",
                   pad->bus >= 0 && pad->bus < 3 ? buses[pad->bus] : "?",
                   pad->built_in ? " built-in" : "");
        }
    } else {
        printf("controllers=null\n");
    }
    printf("c.controllers.status=%s\n", status_name(status));
}

/* ---- arguments: every struct function, through one signature ---- */

typedef int32_t (*fill_function)(void* record);
static int32_t fill_device(void* r) { return cv_get_device((cv_device*)r); }
static int32_t fill_battery(void* r) { return cv_get_battery((cv_battery*)r); }
static int32_t fill_cpu(void* r) { return cv_get_cpu((cv_cpu*)r); }
static int32_t fill_os(void* r) { return cv_get_os((cv_os*)r); }
static int32_t fill_signals(void* r) { return cv_get_dock_signals((cv_dock_signals*)r); }
static int32_t fill_hardware(void* r) { return cv_get_hardware((cv_hardware*)r); }
static int32_t fill_controllers(void* r) { return cv_get_controllers((cv_controllers*)r); }
static cv_watch* checked_watch = NULL;
static int32_t fill_from_watch(void* r) {
    int changed = -1;
    int32_t status = cv_watch_check(checked_watch, (cv_dock_signals*)r, &changed);
    if (status == CV_OK && changed != 0 && changed != 1) status = -1;
    return status;
}

struct record_kind {
    const char* name;
    fill_function fill;
    size_t size;    /* sizeof in this header */
    size_t size_v1; /* the smallest size accepted */
};

#define SLACK 16
#define UNTOUCHED 0xA5

static int failures = 0;

static void fail(const char* group, const char* what, const char* name, size_t size,
                 int32_t status) {
    printf("c.%s.fail: %s %s size=%zu status=%s\n", group, name, what, size, status_name(status));
    ++failures;
}

/* Calls `kind` with `size` in a buffer SLACK bytes longer than the struct,
 * every byte preset, and checks the status and which bytes were written. */
static void check_size(const struct record_kind* kind, size_t size, int initialised) {
    unsigned char buffer[1024];
    uint32_t size_field = (uint32_t)size;
    uint32_t size_after;
    int32_t status;
    size_t i, filled;
    memset(buffer, UNTOUCHED, sizeof buffer);
    memcpy(buffer, &size_field, sizeof size_field);
    status = kind->fill(buffer);
    memcpy(&size_after, buffer, sizeof size_after);
    if (size < kind->size_v1) {
        if (status != CV_BAD_ARGUMENT) fail("arguments", "too small", kind->name, size, status);
        if (size_after != size_field) fail("arguments", "size changed", kind->name, size, status);
        for (i = sizeof size_field; i < kind->size + SLACK; ++i) {
            if (buffer[i] != UNTOUCHED) {
                fail("arguments", "written when too small", kind->name, size, status);
                break;
            }
        }
        return;
    }
    if (status != (initialised ? CV_OK : CV_NOT_INITIALISED)) {
        fail("arguments", "unexpected status", kind->name, size, status);
    }
    if (!initialised) return;
    /* Versions are filled whole: a size between the first version's and the
     * whole struct's (every struct has at most two versions so far) gets the
     * first version's fields only, never half of a later field. */
    filled = size < kind->size ? kind->size_v1 : kind->size;
    if (size_after != filled) {
        fail("arguments", "size not the bytes filled", kind->name, size, status);
    }
    /* Nothing past the versions filled, nor past the struct. */
    for (i = filled; i < kind->size + SLACK; ++i) {
        if (buffer[i] != UNTOUCHED) {
            fail("arguments", "written past the struct", kind->name, size, status);
            break;
        }
    }
}

/* The watch functions' own argument rules; a watch for fill_from_watch
 * when initialised. */
static void check_watch_arguments(int initialised) {
    cv_watch* watch = (cv_watch*)&failures; /* any pointer but NULL: open must reset it */
    int changed = 7;
    cv_dock_signals s;
    int32_t status;
    memset(&s, 0, sizeof s);
    s.size = sizeof s;
    if (cv_watch_open(NULL) != CV_BAD_ARGUMENT) fail("arguments", "null", "cv_watch_open", 0, 0);
    if (cv_watch_fd(NULL) != -1) fail("arguments", "null", "cv_watch_fd", 0, 0);
    cv_watch_close(NULL);
    status = cv_watch_open(&watch);
    if (!initialised) {
        if (status != CV_NOT_INITIALISED || watch != NULL) {
            fail("arguments", "before init", "cv_watch_open", 0, status);
        }
        return;
    }
    if (status != CV_OK || watch == NULL) {
        fail("arguments", "open", "cv_watch_open", 0, status);
        return;
    }
    status = cv_watch_check(NULL, &s, &changed);
    if (status != CV_BAD_ARGUMENT) fail("arguments", "null watch", "cv_watch_check", 0, status);
    status = cv_watch_check(watch, &s, NULL);
    if (status != CV_BAD_ARGUMENT) fail("arguments", "null changed", "cv_watch_check", 0, status);
    if (changed != 7) fail("arguments", "changed set on refusal", "cv_watch_check", 0, status);
    checked_watch = watch;
}

static void check_arguments(int initialised) {
    struct record_kind kinds[] = {
        {"cv_get_device", fill_device, sizeof(cv_device), CV_DEVICE_SIZE_V1},
        {"cv_get_battery", fill_battery, sizeof(cv_battery), CV_BATTERY_SIZE_V1},
        {"cv_get_cpu", fill_cpu, sizeof(cv_cpu), CV_CPU_SIZE_V1},
        {"cv_get_os", fill_os, sizeof(cv_os), CV_OS_SIZE_V1},
        {"cv_get_dock_signals", fill_signals, sizeof(cv_dock_signals), CV_DOCK_SIGNALS_SIZE_V1},
        {"cv_get_hardware", fill_hardware, sizeof(cv_hardware), CV_HARDWARE_SIZE_V1},
        {"cv_get_controllers", fill_controllers, sizeof(cv_controllers), CV_CONTROLLERS_SIZE_V1},
        {"cv_watch_check", fill_from_watch, sizeof(cv_dock_signals), CV_DOCK_SIGNALS_SIZE_V1},
    };
    size_t count = sizeof kinds / sizeof kinds[0];
    size_t k;
    failures = 0;
    if (sizeof(cv_dock_signals) != CV_DOCK_SIGNALS_SIZE_V2) {
        fail("arguments", "size", "cv_dock_signals", sizeof(cv_dock_signals), 0);
    }
    check_watch_arguments(initialised);
    if (checked_watch == NULL) --count; /* no watch before cv_init() */
    for (k = 0; k < count; ++k) {
        const struct record_kind* kind = &kinds[k];
        const size_t v1 = kind->size_v1;
        const size_t sizes[] = {0,      1,  3,      4,      5,          v1 / 2,
                                v1 - 1, v1, v1 + 1, v1 + 2, v1 + 4, v1 + SLACK, 0xFFFFFFFFu};
        size_t s;
        int32_t status = kind->fill(NULL);
        if (status != CV_BAD_ARGUMENT) fail("arguments", "null", kind->name, 0, status);
        for (s = 0; s < sizeof sizes / sizeof sizes[0]; ++s) {
            /* Even 0xFFFFFFFF is safe: no more than the struct is written. */
            check_size(kind, sizes[s], initialised);
        }
    }
    if (cv_cpu_has_flag(NULL) != 0) fail("arguments", "has_flag(NULL)", "cv_cpu_has_flag", 0, 0);
    cv_watch_close(checked_watch);
    checked_watch = NULL;
    if (failures == 0) printf("c.arguments=ok\n");
}

/* ---- flag lengths: every buffer length gives a whole-word prefix ---- */

static void check_flag_lengths(void) {
    size_t needed = cv_cpu_flags(NULL, 0);
    char* full = needed > 0 ? malloc(needed) : NULL;
    size_t length;
    failures = 0;
    if (full == NULL || cv_cpu_flags(full, needed) != needed || strlen(full) + 1 != needed) {
        printf("c.flag_lengths.fail: no full list (needed=%zu)\n", needed);
        free(full);
        return;
    }
    for (length = 1; length <= needed + 1; ++length) {
        char* buffer = malloc(length); /* exactly `length`: a sanitizer sees any overrun */
        size_t got, written, best;
        const char* p;
        if (buffer == NULL) break;
        got = cv_cpu_flags(buffer, length);
        written = strlen(buffer);
        /* The longest prefix of whole words that fits with its terminator. */
        best = 0;
        for (p = full; *p != '\0'; ++p) {
            size_t end = (size_t)(p - full);
            if (p[1] == '\0' || p[1] == ' ') {
                if (end + 2 <= length) best = end + 1;
            }
        }
        if (got != needed) fail("flag_lengths", "needed", "cv_cpu_flags", length, 0);
        if (written != best || strncmp(buffer, full, written) != 0) {
            fail("flag_lengths", "not the longest whole-word prefix", "cv_cpu_flags", length, 0);
        }
        free(buffer);
    }
    free(full);
    if (failures == 0) printf("c.flag_lengths=ok\n");
}

/* ---- console sinks ---- */

#define MAX_TEXTS 64

struct capture {
    int count;
    int32_t streams[MAX_TEXTS];
    char texts[MAX_TEXTS][256];
};

static void capture_text(void* context, int32_t stream, const char* text, size_t size) {
    struct capture* c = (struct capture*)context;
    if (c->count == MAX_TEXTS) return;
    if (size >= sizeof c->texts[0]) size = sizeof c->texts[0] - 1;
    memcpy(c->texts[c->count], text, size);
    c->texts[c->count][size] = '\0';
    c->streams[c->count++] = stream;
}

static void run_query(const char* query);

static void run_with_sink(const char* query) {
    static struct capture captured;
    int i;
    captured.count = 0;
    cv_set_console_sink(capture_text, &captured);
    run_query(query);
    cv_set_console_sink(NULL, NULL);
    for (i = 0; i < captured.count; ++i) {
        print_text(captured.streams[i] == CV_CONSOLE_ERR ? "c.sink.err" : "c.sink.out",
                   captured.texts[i]);
    }
}

/* A sink that tries to replace itself: the call must be ignored, not wait. */
static void replacing_sink(void* context, int32_t stream, const char* text, size_t size) {
    cv_set_console_sink(NULL, NULL);
    capture_text(context, stream, text, size);
}

static void expect_texts(const char* sink, const struct capture* c, int count) {
    if (c->count == count) return;
    printf("c.sink_swaps.fail: the %s sink took %d texts, not %d\n", sink, c->count, count);
    ++failures;
}

static void check_sink_swaps(void) {
    static struct capture first, second, third;
    failures = 0;
    /* Three sinks in turn, so each of the two places a sink is kept is
     * reused while the other is installed. cv_init() writes its banner on
     * every call, on every platform. */
    cv_set_console_sink(capture_text, &first);
    cv_init();
    cv_set_console_sink(capture_text, &second);
    cv_init();
    cv_init();
    cv_set_console_sink(replacing_sink, &third);
    cv_init();
    cv_init();
    cv_init();
    cv_set_console_sink(capture_text, &first);
    cv_init();
    cv_set_console_sink(NULL, NULL);
    expect_texts("first", &first, 2);
    expect_texts("second", &second, 2);
    expect_texts("self-replacing", &third, 3);
    if (failures == 0) printf("c.sink_swaps=ok\n");
}

/* ---- the machine report ---- */

static void print_report(void) {
    size_t needed = cv_machine_report(NULL, 0);
    char* buffer;
    printf("c.report.needed=%zu\n", needed);
    if (needed == 0) return;
    buffer = malloc(CV_MACHINE_REPORT_MAX_SIZE);
    if (buffer == NULL) return;
    cv_machine_report(buffer, CV_MACHINE_REPORT_MAX_SIZE);
    printf("c.report.begin\n");
    fputs(buffer, stdout);
    printf("c.report.end\n");
    free(buffer);
}

static int report_failures = 0;

static void report_fail(const char* what, size_t size, size_t got) {
    printf("c.report_sizes.fail=%s (size %zu, returned %zu)\n", what, size, got);
    ++report_failures;
}

/* The machine does not change while the host runs, so every call needs the
 * same size. Bytes past what a call may write must stay as they were. */
static void check_report_sizes(int initialised) {
    char small[8];
    char* buffer;
    size_t got;
    size_t needed = cv_machine_report(NULL, 0);
    report_failures = 0;
    memset(small, 'x', sizeof small);
    if (!initialised) {
        if (needed != 0) report_fail("measured before cv_init", 0, needed);
        got = cv_machine_report(small, sizeof small);
        if (got != 0 || small[0] != '\0' || small[1] != 'x') {
            report_fail("written before cv_init", sizeof small, got);
        }
        if (report_failures == 0) printf("c.report_sizes=ok\n");
        return;
    }
    if (needed < 3 || needed > CV_MACHINE_REPORT_MAX_SIZE) report_fail("measure", 0, needed);
    got = cv_machine_report(small, 0);
    if (got != needed || small[0] != 'x') report_fail("size 0 writes nothing", 0, got);
    got = cv_machine_report(small, 1);
    if (got != needed || small[0] != '\0' || small[1] != 'x') report_fail("size 1", 1, got);
    buffer = malloc(needed + 1);
    if (buffer == NULL) return;
    memset(buffer, 'x', needed + 1);
    got = cv_machine_report(buffer, needed - 1);
    if (got != needed || buffer[0] != '\0' || buffer[1] != 'x') {
        report_fail("one byte short", needed - 1, got);
    }
    got = cv_machine_report(buffer, needed);
    if (got != needed || strlen(buffer) != needed - 1 || buffer[needed] != 'x' ||
        buffer[0] != '{') {
        report_fail("exact size", needed, got);
    }
    free(buffer);
    if (report_failures == 0) printf("c.report_sizes=ok\n");
}

static int unknown_query = 0;
static int initialised = 0;

static void run_query(const char* query) {
    if (strcmp(query, "cpu") == 0) {
        print_cpu();
    } else if (strcmp(query, "flags") == 0) {
        print_flags();
    } else if (strncmp(query, "flags-in:", 9) == 0) {
        print_flags_in((size_t)strtoul(query + 9, NULL, 10));
    } else if (strncmp(query, "has-flag:", 9) == 0) {
        printf("c.has_flag.%s=%d\n", query + 9, cv_cpu_has_flag(query + 9));
    } else if (strcmp(query, "device") == 0) {
        print_device();
    } else if (strcmp(query, "os") == 0) {
        print_os();
    } else if (strcmp(query, "battery") == 0) {
        print_battery();
    } else if (strcmp(query, "docked") == 0) {
        printf("docked=%d\n", cv_is_docked());
    } else if (strcmp(query, "hardware") == 0) {
        print_hardware();
    } else if (strcmp(query, "controllers") == 0) {
        print_controllers();
    } else if (strcmp(query, "criteria") == 0) {
        print_criteria();
    } else if (strcmp(query, "linux") == 0) {
        printf("linux=%d\n", cv_is_linux());
    } else if (strcmp(query, "wine") == 0) {
        printf("wine=%d\n", cv_is_wine());
    } else if (strcmp(query, "version") == 0) {
        print_text("c.version", cv_version());
    } else if (strcmp(query, "header-version") == 0) {
        printf("c.header_version=%d.%d.%d\n", CV_VERSION_MAJOR, CV_VERSION_MINOR, CV_VERSION_PATCH);
    } else if (strcmp(query, "arguments") == 0) {
        check_arguments(initialised);
    } else if (strcmp(query, "flag-lengths") == 0) {
        check_flag_lengths();
    } else if (strcmp(query, "sink-swaps") == 0) {
        check_sink_swaps();
    } else if (strcmp(query, "report") == 0) {
        print_report();
    } else if (strcmp(query, "report-sizes") == 0) {
        check_report_sizes(initialised);
    } else {
        printf("host: unknown query %s\n", query);
        unknown_query = 1;
    }
}

int main(int argc, char** argv) {
    int first = 1;
    int i;
    printf("host: before\n");
    if (argc > 1 && strcmp(argv[1], "--no-init") == 0) {
        first = 2;
    } else {
        int32_t status = cv_init();
        printf("init=%d\n", status == CV_OK ? 1 : 0);
        initialised = status == CV_OK;
    }
    for (i = first; i < argc; ++i) {
        printf("host: query %s\n", argv[i]);
        if (strncmp(argv[i], "sink:", 5) == 0) {
            run_with_sink(argv[i] + 5);
        } else {
            run_query(argv[i]);
        }
    }
    printf("host: after\n");
    return unknown_query ? 2 : 0;
}
