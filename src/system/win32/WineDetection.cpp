// Whether the process runs under Wine (Proton is Wine): Wine's ntdll.dll
// exports wine_get_version, which Windows' does not. A Wine build may hide
// that export from programs; every Wine prefix has the registry key
// HKEY_LOCAL_MACHINE\Software\Wine, which is then asked. (Steam's SteamDeck=1
// variable is no sign of anything: Steam sets it in its Deck interface on
// any machine.)
//
// Compiled with CORVANE_WINE_DETECTION_OFF, for a test build only, the answer
// is always false: under Wine, that build takes the native Windows path.
#include "system/WineCheck.h"
#include "system/win32/WindowsApi.h"

namespace CorvaneLib {

namespace {

bool detect_wine() {
#if defined(CORVANE_WINE_DETECTION_OFF)
    return false;
#else
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) return true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Wine", 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    return false;
#endif
}

}  // namespace

// The static keeps it computed once, safely across threads.
bool WineCheck::present() {
    static const bool wine = detect_wine();
    return wine;
}

}  // namespace CorvaneLib
