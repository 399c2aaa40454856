// The loaded C runtimes are found in the loader's list of modules
// (LdrEnumerateLoadedModules, from ntdll), not by GetModuleHandle of each
// name: under Wine that call searches the DLL directories for every runtime
// that is not loaded, 80 to 500 us each, where the walk of the list costs
// well under a microsecond. Each runtime found is held by a reference
// while its fflush runs, so that a host unloading it meanwhile cannot take
// it away under the call.
#include "system/win32/CRuntimes.h"

#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <cwctype>

#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

namespace {

// How a runtime hands out its standard streams.
enum class Streams {
    UNIVERSAL,  // FILE* __acrt_iob_func(unsigned index)
    IOB_ARRAY,  // FILE* __iob_func(void): the array stdin, stdout, stderr
};

struct Runtime {
    const wchar_t* name;
    Streams streams;
};

const Runtime RUNTIMES[] = {
    {L"ucrtbase.dll", Streams::UNIVERSAL}, {L"ucrtbased.dll", Streams::UNIVERSAL},
    {L"msvcr120.dll", Streams::IOB_ARRAY}, {L"msvcr120d.dll", Streams::IOB_ARRAY},
    {L"msvcr110.dll", Streams::IOB_ARRAY}, {L"msvcr110d.dll", Streams::IOB_ARRAY},
    {L"msvcr100.dll", Streams::IOB_ARRAY}, {L"msvcr100d.dll", Streams::IOB_ARRAY},
    {L"msvcr90.dll", Streams::IOB_ARRAY},  {L"msvcr90d.dll", Streams::IOB_ARRAY},
    {L"msvcr80.dll", Streams::IOB_ARRAY},  {L"msvcr80d.dll", Streams::IOB_ARRAY},
};
const std::size_t RUNTIME_COUNT = sizeof RUNTIMES / sizeof RUNTIMES[0];

// The size of a FILE in the iob array of MSVC 2005 to 2013 for x86-64: three
// pointers and five ints, padded (char*, int, char*, int, int, int, int, char*).
const std::size_t IOB_FILE_SIZE = 48;

using IobFunction = void* (*)();
using UniversalIobFunction = void* (*)(unsigned);
using FlushFunction = int (*)(void*);
using EnumerateCallback = void(NTAPI*)(PLDR_DATA_TABLE_ENTRY module, void* context, BOOLEAN* stop);
using EnumerateFunction = LONG(NTAPI*)(ULONG flags, EnumerateCallback callback, void* context);

// Through a pointer to a function without parameters, the type that stands
// for any function.
template <typename Function>
Function look_up(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

EnumerateFunction enumerate_function() {
    static const EnumerateFunction enumerate = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr ? look_up<EnumerateFunction>(ntdll, "LdrEnumerateLoadedModules")
                                : nullptr;
    }();
    return enumerate;
}

// Whether the file name at the end of `path` is `name` (ASCII, any case).
bool has_file_name(const UNICODE_STRING& path, const wchar_t* name) {
    std::size_t length = path.Length / sizeof(wchar_t);
    std::size_t start = length;
    while (start > 0 && path.Buffer[start - 1] != L'\\' && path.Buffer[start - 1] != L'/') --start;
    std::size_t i = 0;
    for (; start + i < length; ++i) {
        if (name[i] == L'\0' || std::towlower(path.Buffer[start + i]) != name[i]) return false;
    }
    return name[i] == L'\0';
}

// The runtimes found in one walk of the list, each with a reference held.
struct Found {
    HMODULE modules[RUNTIME_COUNT];
    Streams streams[RUNTIME_COUNT];
    std::size_t count = 0;
};

void NTAPI visit(PLDR_DATA_TABLE_ENTRY module, void* context, BOOLEAN*) {
    Found& found = *static_cast<Found*>(context);
    for (const Runtime& runtime : RUNTIMES) {
        if (!has_file_name(module->FullDllName, runtime.name)) continue;
        HMODULE held = nullptr;
        // The loader's lock is held during the walk, so the module is there;
        // the reference keeps it there after.
        if (found.count < RUNTIME_COUNT &&
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                               static_cast<LPCWSTR>(module->DllBase), &held)) {
            found.modules[found.count] = held;
            found.streams[found.count] = runtime.streams;
            ++found.count;
        }
        return;
    }
}

void flush(HMODULE module, Streams streams, bool out) {
    const auto flush_stream = look_up<FlushFunction>(module, "fflush");
    if (flush_stream == nullptr) return;
    void* stream = nullptr;
    if (streams == Streams::UNIVERSAL) {
        const auto iob = look_up<UniversalIobFunction>(module, "__acrt_iob_func");
        if (iob != nullptr) stream = iob(out ? 1 : 2);
    } else {
        const auto iob = look_up<IobFunction>(module, "__iob_func");
        if (iob != nullptr) stream = static_cast<char*>(iob()) + (out ? 1 : 2) * IOB_FILE_SIZE;
    }
    if (stream != nullptr) flush_stream(stream);
}

}  // namespace

namespace CRuntimes {

void flush_loaded(bool out) {
    const EnumerateFunction enumerate = enumerate_function();
    if (enumerate == nullptr) return;
    Found found;
    enumerate(0, visit, &found);
    for (std::size_t i = 0; i < found.count; ++i) {
        flush(found.modules[i], found.streams[i], out);
        FreeLibrary(found.modules[i]);
    }
}

}  // namespace CRuntimes

}  // namespace CorvaneLib
