/*
 * corvane-msvc-caller: a caller of CorvaneC.dll as an MSVC-built game is
 * one. Compiled by clang for the MSVC target (x86_64-pc-windows-msvc) and
 * linked by lld-link against CorvaneC.lib, with no C runtime at all: only
 * corvane.h, the import library, and three functions of KERNEL32 (declared
 * here, as there is no Windows SDK on the build machine). It prints one
 * "key=value" line per answer, and each console text the library gives its
 * sink, for the test to compare with the Linux host's answers.
 */
#include <CorvaneLib/corvane.h>

typedef void* HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned int code);

/* The layouts MSVC gives the structs must be the library's (the dock
 * signals are in their second version). */
typedef char device_size_is_v1[sizeof(cv_device) == CV_DEVICE_SIZE_V1 ? 1 : -1];
typedef char battery_size_is_v1[sizeof(cv_battery) == CV_BATTERY_SIZE_V1 ? 1 : -1];
typedef char cpu_size_is_v1[sizeof(cv_cpu) == CV_CPU_SIZE_V1 ? 1 : -1];
typedef char os_size_is_v1[sizeof(cv_os) == CV_OS_SIZE_V1 ? 1 : -1];
typedef char signals_size_is_v2[sizeof(cv_dock_signals) == CV_DOCK_SIGNALS_SIZE_V2 ? 1 : -1];

/* The compiler may clear a struct with a call to memset, which the C
 * runtime would provide. */
void* memset(void* target, int value, size_t size) {
    volatile unsigned char* p = (volatile unsigned char*)target;
    while (size-- > 0) *p++ = (unsigned char)value;
    return target;
}

static HANDLE out;

static void write_bytes(const char* data, unsigned long size) {
    unsigned long written = 0;
    WriteFile(out, data, size, &written, 0);
}

static void write_text(const char* text) {
    unsigned long size = 0;
    while (text[size] != '\0') ++size;
    write_bytes(text, size);
}

static void write_number(long value) {
    char digits[24];
    int n = 0;
    unsigned long magnitude = value < 0 ? (unsigned long)(-value) : (unsigned long)value;
    if (value < 0) write_text("-");
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) write_bytes(&digits[--n], 1);
}

static void line_number(const char* key, long value) {
    write_text(key);
    write_text("=");
    write_number(value);
    write_text("\n");
}

static void line_text(const char* key, const char* value) {
    write_text(key);
    write_text("=");
    write_text(value);
    write_text("\n");
}

/* The library's texts, each as one line "sink.<stream>=<text without its line break>". */
static void sink(void* context, int32_t stream, const char* text, size_t size) {
    (void)context;
    write_text(stream == CV_CONSOLE_ERR ? "sink.err=" : "sink.out=");
    write_bytes(text, (unsigned long)(size > 0 && text[size - 1] == '\n' ? size - 1 : size));
    write_text("\n");
}

void start(void) {
    cv_device device = {.size = sizeof device};
    cv_battery battery = {.size = sizeof battery};
    cv_cpu cpu = {.size = sizeof cpu};
    cv_os os = {.size = sizeof os};
    cv_dock_signals signals = {.size = sizeof signals};
    cv_dock_signals watched = {.size = sizeof watched};
    cv_watch* watch = 0;
    int changed = -1;
    out = GetStdHandle((unsigned long)-11); /* STD_OUTPUT_HANDLE */

    cv_set_console_sink(sink, 0);
    line_number("init", cv_init());
    line_text("version", cv_version());
    line_number("linux", cv_is_linux());
    line_number("wine", cv_is_wine());
    line_number("device.status", cv_get_device(&device));
    line_number("device.platform", device.platform);
    line_number("device.device", device.device);
    line_number("device.steam_deck_model", device.steam_deck_model);
    line_number("battery.status", cv_get_battery(&battery));
    line_number("battery.has_battery", battery.has_battery);
    line_number("battery.is_connected_to_ac", battery.is_connected_to_ac);
    line_number("battery.battery_percent", battery.battery_percent);
    line_number("cpu.status", cv_get_cpu(&cpu));
    line_text("cpu.vendor_id", cpu.vendor_id);
    line_text("cpu.model_name", cpu.model_name);
    line_number("cpu.physical_cores", cpu.physical_cores);
    line_number("cpu.logical_cores", cpu.logical_cores);
    line_number("cpu.has_flag.sse2", cv_cpu_has_flag("sse2"));
    line_number("os.status", cv_get_os(&os));
    line_text("os.pretty_name", os.pretty_name);
    line_text("os.variant_id", os.variant_id);
    line_number("os.version", os.version);
    line_number("criteria.status", cv_get_dock_signals(&signals));
    line_number("criteria.score", signals.score);
    line_number("docked", cv_is_docked());
    /* A watch goes by the clock under Wine, which has no kernel events. */
    line_number("watch.open.status", cv_watch_open(&watch));
    line_number("watch.fd", cv_watch_fd(watch));
    line_number("watch.check.status", cv_watch_check(watch, &watched, &changed));
    line_number("watch.docked", watched.docked);
    line_number("watch.score", watched.score);
    cv_watch_close(watch);
    cv_set_console_sink(0, 0);
    ExitProcess(0);
}
