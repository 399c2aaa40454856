// The one file that calls Win32 for the native Windows platform: each call
// hands its answer on as plain values, which the decoders judge.
#include "system/win32/Win32System.h"

#include <cstddef>
#include <string>
#include <vector>

#include "system/win32/WindowsApi.h"
#include "cpu/CpuidInstruction.h"
#include "cpu/ProcessorTopology.h"

namespace CorvaneLib {

// The decoder reads the processor records at these offsets.
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Relationship) ==
                  ProcessorTopology::RELATIONSHIP,
              "Relationship");
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Size) == ProcessorTopology::SIZE,
              "Size");
// Processor is a member inside the record, so the field's place is the sum of two offsets: 8 + 22
// = 30 for GroupCount.
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Processor) +
                      offsetof(PROCESSOR_RELATIONSHIP, GroupCount) ==
                  ProcessorTopology::GROUP_COUNT,
              "GroupCount");
static_assert(offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Processor) +
                      offsetof(PROCESSOR_RELATIONSHIP, GroupMask) ==
                  ProcessorTopology::GROUP_MASKS,
              "GroupMask");
static_assert(sizeof(GROUP_AFFINITY) == ProcessorTopology::GROUP_AFFINITY_SIZE, "GROUP_AFFINITY");
static_assert(RelationProcessorCore == 0, "RelationProcessorCore");

namespace {

// Lists that change between the call for their size and the call that
// fills them (a screen or device plugged in) are asked for again.
const int ATTEMPTS = 4;

// Device paths are ASCII; anything else would not match a rule anyway.
std::string narrow(const wchar_t* text, std::size_t length) {
    std::string result(length, '?');
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < 0x80) result[i] = static_cast<char>(text[i]);
    }
    return result;
}

// "23H2" from Windows 10 20H2 on, "1909" and before from ReleaseId.
std::string read_display_version() {
    const wchar_t* const KEY = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    // The first value that reads as a string wins, so DisplayVersion hides ReleaseId where both
    // exist. A value too long for `text` counts as a failed read and the next one is tried; with
    // neither, the answer is empty.
    for (const wchar_t* value : {L"DisplayVersion", L"ReleaseId"}) {
        wchar_t text[64];
        // Set anew for each value: RegGetValueW takes the buffer's size here and overwrites it
        // with the size of the data.
        DWORD bytes = sizeof text;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, KEY, value, RRF_RT_REG_SZ, nullptr, text, &bytes) ==
            ERROR_SUCCESS) {
            // The size is in bytes and counts the terminating NUL: "23H2" gives 10 bytes, so 5
            // units, which the loop below trims to 4.
            std::size_t length = bytes / sizeof(wchar_t);
            while (length > 0 && text[length - 1] == L'\0') --length;
            return narrow(text, length);
        }
    }
    return std::string();
}

// RtlGetVersion is looked up at run time: it is not in the import
// libraries of every toolchain, and ntdll is loaded in every process.
using RtlGetVersionFunction = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);

// Asks RtlGetVersion because GetVersionEx answers according to the program's manifest. `numbers`
// is written only once the call has succeeded.
bool read_version(WindowsVersionNumbers& numbers) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr) return false;
    // Through a pointer to a function without parameters, the type that
    // stands for any function.
    auto rtl_get_version = reinterpret_cast<RtlGetVersionFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (rtl_get_version == nullptr) return false;
    RTL_OSVERSIONINFOEXW info = {};
    // The size tells RtlGetVersion that it was given the longer structure; with the shorter one's
    // size, wProductType would not be filled in.
    info.dwOSVersionInfoSize = sizeof info;
    if (rtl_get_version(reinterpret_cast<PRTL_OSVERSIONINFOW>(&info)) != 0) return false;
    numbers.major = info.dwMajorVersion;
    numbers.minor = info.dwMinorVersion;
    numbers.build = info.dwBuildNumber;
    numbers.product_type = info.wProductType;
    return true;
}

// QDC_ALL_PATHS lists possible source and target pairs as well as those in use, so one monitor can
// appear in several paths and `active` tells them apart. `paths` is replaced only when a query
// succeeds; after a failure, or four lists that outgrew their buffers, it is left as it was.
bool read_display_paths(std::vector<DisplayPath>& paths) {
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        UINT32 path_count = 0;
        UINT32 mode_count = 0;
        if (GetDisplayConfigBufferSizes(QDC_ALL_PATHS, &path_count, &mode_count) != ERROR_SUCCESS) {
            return false;
        }
        std::vector<DISPLAYCONFIG_PATH_INFO> infos(path_count);
        std::vector<DISPLAYCONFIG_MODE_INFO> modes(mode_count);
        // Both counts go in as the room there is and come back as the number filled in, which may
        // be smaller. The loop below therefore runs to path_count, not to infos.size().
        const LONG result = QueryDisplayConfig(QDC_ALL_PATHS, &path_count, infos.data(),
                                               &mode_count, modes.data(), nullptr);
        if (result == ERROR_INSUFFICIENT_BUFFER) continue;
        if (result != ERROR_SUCCESS) return false;
        paths.clear();
        for (UINT32 i = 0; i < path_count; ++i) {
            DisplayPath path;
            path.output_technology =
                static_cast<std::uint32_t>(infos[i].targetInfo.outputTechnology);
            path.target_available = infos[i].targetInfo.targetAvailable != FALSE;
            path.active = (infos[i].flags & DISPLAYCONFIG_PATH_ACTIVE) != 0;
            DISPLAYCONFIG_TARGET_DEVICE_NAME target = {};
            target.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME;
            target.header.size = sizeof target;
            target.header.adapterId = infos[i].targetInfo.adapterId;
            target.header.id = infos[i].targetInfo.id;
            // Only an available target is asked for its name. A path whose name is not found is
            // still listed, with monitor_device_path left at its default.
            if (path.target_available &&
                DisplayConfigGetDeviceInfo(&target.header) == ERROR_SUCCESS) {
                std::size_t end = 0;
                // The scan is bounded by the array, so it ends even if the name fills it without a
                // NUL.
                const std::size_t most = sizeof target.monitorDevicePath / sizeof(wchar_t);
                while (end < most && target.monitorDevicePath[end] != L'\0') ++end;
                path.monitor_device_path = narrow(target.monitorDevicePath, end);
            }
            paths.push_back(path);
        }
        return true;
    }
    return false;
}

// For RIDI_DEVICENAME the length is counted in characters, not bytes. The first call, without a
// buffer, returns 0 and sets it; any other result means that the device cannot be asked, for
// example because it was unplugged.
bool read_device_name(HANDLE device, std::string& name) {
    UINT length = 0;
    if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &length) != 0) return false;
    // One unit more than asked for, zeroed, so that the name is followed by a NUL whatever the
    // call copies.
    std::vector<wchar_t> text(length + 1, L'\0');
    const UINT copied = GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, text.data(), &length);
    if (copied == static_cast<UINT>(-1)) return false;
    std::size_t end = 0;
    while (end < text.size() && text[end] != L'\0') ++end;
    name = narrow(text.data(), end);
    return true;
}

// The first call tells the size; the table does not change while Windows
// runs, but a second try is kept for a size that grew in between.
std::vector<unsigned char> read_firmware_table() {
    const DWORD RSMB = 0x52534d42;  // 'RSMB', as the provider's four characters
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const UINT needed = GetSystemFirmwareTable(RSMB, 0, nullptr, 0);
        if (needed == 0) return {};
        std::vector<unsigned char> table(needed);
        const UINT written = GetSystemFirmwareTable(RSMB, 0, table.data(), needed);
        if (written == 0) return {};
        // When the table does not fit, the call returns the size it needs instead of a count of
        // bytes written. With room for 3000 and an answer of 3200 nothing usable was copied, so
        // the loop starts over with a new size.
        if (written <= needed) {
            table.resize(written);
            return table;
        }
    }
    return {};
}

// Works like read_display_paths: size, fill, and again if the list grew in between. `devices` is
// cleared only once a list has been read, so a false return leaves the caller's content alone.
bool read_raw_input_devices(std::vector<RawInputDevice>& devices) {
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        UINT count = 0;
        if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0) return false;
        std::vector<RAWINPUTDEVICELIST> list(count);
        const UINT listed = GetRawInputDeviceList(list.data(), &count, sizeof(RAWINPUTDEVICELIST));
        if (listed == static_cast<UINT>(-1)) {
            // Only a list that outgrew its buffer is worth another attempt; any other error would
            // be likely to repeat.
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) continue;
            return false;
        }
        devices.clear();
        // `listed` is the number of entries really written; if a device went away after the count
        // was taken, the rest of `list` is only zeros.
        for (UINT i = 0; i < listed; ++i) {
            RawInputDevice device;
            device.type = list[i].dwType;
            // A device gone since the list was made is passed over.
            if (!read_device_name(list[i].hDevice, device.name)) continue;
            // Usage page and usage exist for HID devices only; mice and keyboards keep the
            // defaults of RawInputDevice.
            if (device.type == RIM_TYPEHID) {
                RID_DEVICE_INFO info = {};
                // The call requires cbSize to be set beforehand and fails without it.
                info.cbSize = sizeof info;
                UINT size = sizeof info;
                if (GetRawInputDeviceInfoW(list[i].hDevice, RIDI_DEVICEINFO, &info, &size) ==
                    static_cast<UINT>(-1)) {
                    continue;
                }
                device.usage_page = info.hid.usUsagePage;
                device.usage = info.hid.usUsage;
            }
            devices.push_back(std::move(device));
        }
        return true;
    }
    return false;
}

// The monitor's EDID as its driver stored it, below its device key.
bool read_monitor_edid(const std::string& key, std::string& edid) {
    // Each char is widened on its own, so the key has to be ASCII.
    std::wstring path(key.begin(), key.end());
    path += L"\\Device Parameters";
    DWORD bytes = 0;
    // Without a buffer the call only reports the size. RRF_RT_REG_BINARY makes a value of another
    // type fail here.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"EDID", RRF_RT_REG_BINARY, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS) {
        return false;
    }
    // From here on `edid` is overwritten: if the second read fails, for instance because the value
    // grew, it is left holding filler, so callers may use it only after a true return.
    edid.assign(bytes, '\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), L"EDID", RRF_RT_REG_BINARY, nullptr,
                     edid.empty() ? nullptr : &edid[0], &bytes) != ERROR_SUCCESS) {
        return false;
    }
    // Cut to what was really copied, in case the value shrank between the two calls.
    edid.resize(bytes);
    return true;
}

std::vector<unsigned char> read_processor_cores() {
    DWORD length = 0;
    // Asking with no buffer is expected to fail with ERROR_INSUFFICIENT_BUFFER and set `length`.
    // Success would mean that there is nothing to list, and any other error that the call cannot
    // be used; both give an empty answer.
    if (GetLogicalProcessorInformationEx(RelationProcessorCore, nullptr, &length) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {};
    }
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        // Whole records, aligned as the structure is.
        std::vector<unsigned char> records(length);
        // A call that finds the buffer too small writes the size it needs into `length`, so the
        // next round allocates enough without a separate size query.
        if (GetLogicalProcessorInformationEx(
                RelationProcessorCore,
                reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(records.data()),
                &length)) {
            records.resize(length);
            return records;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    return {};
}

// Holds no state: each call asks the system afresh and nothing is cached between calls. Where a
// method returns bool, its output counts only after true; the vector methods report failure as an
// empty vector.
class Win32System : public WindowsSystem {
public:
    bool power_status(PowerStatus& status) override {
        SYSTEM_POWER_STATUS power = {};
        if (!GetSystemPowerStatus(&power)) return false;
        // Passed on as Windows gives them, including 255, which stands for an unknown status or
        // percentage.
        status.ac_line_status = power.ACLineStatus;
        status.battery_flag = power.BatteryFlag;
        status.battery_life_percent = power.BatteryLifePercent;
        return true;
    }

    CpuidLeaves cpuid() override { return CpuidInstruction::read(); }

    std::vector<unsigned char> processor_cores() override { return read_processor_cores(); }

    bool version(WindowsVersionNumbers& numbers, std::string& display_version) override {
        // Only the numbers decide success: without a display version in the registry the answer is
        // still true, with display_version empty.
        if (!read_version(numbers)) return false;
        display_version = read_display_version();
        return true;
    }

    bool display_paths(std::vector<DisplayPath>& paths) override {
        return read_display_paths(paths);
    }

    bool raw_input_devices(std::vector<RawInputDevice>& devices) override {
        return read_raw_input_devices(devices);
    }

    std::vector<unsigned char> firmware_table() override { return read_firmware_table(); }

    bool monitor_edid(const std::string& registry_key, std::string& edid) override {
        return read_monitor_edid(registry_key, edid);
    }
};

}  // namespace

// Each call makes a new object, which the caller shares in owning.
std::shared_ptr<WindowsSystem> win32_system() { return std::make_shared<Win32System>(); }

}  // namespace CorvaneLib
