#include "IPlatformUtilities.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "Console.h"
#include "device/DeviceJudgement.h"
#include "firmware/DmiReader.h"
#include "hardware/HandheldTable.h"
#include "system/WineCheck.h"
#include "Platform/WineUtilities.h"

namespace CorvaneLib {

namespace {
// SteamOS also runs on other handhelds and on PCs, with the same variant. A
// Steam Deck has a battery, and its firmware names Valve; firmware that
// cannot be read is no evidence against it. Valve makes other machines: one
// whose firmware names a product is a Deck only when it names a Deck's
// (Jupiter, Galileo).
bool could_be_a_steam_deck(const FDevice& device, const DetectionSource& source) {
    if (device.device == EDevice::DESKTOP) return false;
    const FirmwareVendor vendor = source.vendor(source.context);
    if (vendor != FirmwareVendor::VALVE) return vendor == FirmwareVendor::UNREADABLE;
    const FirmwareStrings firmware = source.firmware(source.context);
    if (firmware.product_name.empty()) return true;
    const HandheldModel* row = HandheldTable::match(firmware);
    return row != nullptr && row->steam_deck != ESteamDeck::NONE;
}

std::shared_ptr<FCPUInfo> cpu_of_query(void* platform) {
    return static_cast<IPlatformUtilities*>(platform)->get_cpu_info();
}

// Windows itself reads the path on its current drive, as a host's own class
// does there.
FirmwareVendor vendor_of_files(void*) { return DmiReader::read_vendor(WineCheck::files_root()); }
FirmwareStrings firmware_of_files(void*) { return DmiReader::read_strings(WineCheck::files_root()); }

// The Steam Deck's processor models, by their lower-cased names.
struct KnownModel {
    std::string_view lower_name;
    ESteamDeck model;
};
constexpr KnownModel KNOWN_MODELS[] = {
    {"amd custom apu 0405", ESteamDeck::APU_0405},
    {"amd custom apu 0932", ESteamDeck::APU_0932},
};

// Whether `text` lower-cased (as FString::to_lower does it) is `lower`.
bool equals_lowered(const char* text, std::string_view lower) {
    std::size_t i = 0;
    for (; text[i] != '\0'; ++i) {
        if (i == lower.size()) return false;
        const char lowered = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (lowered != lower[i]) return false;
    }
    return i == lower.size();
}

// "Steam Deck detected by CPU model name: <name>.", one text. The name is
// one of the known models' and fits the buffer on the stack.
void print_detected_model(std::string_view name) {
    const std::string_view START = "Steam Deck detected by CPU model name: ";
    const std::string_view END = ".\n";
    char line[128];
    if (START.size() + name.size() + END.size() > sizeof line) {
        Console::out(std::string(START).append(name).append(END));
        return;
    }
    std::memcpy(line, START.data(), START.size());
    std::memcpy(line + START.size(), name.data(), name.size());
    std::memcpy(line + START.size() + name.size(), END.data(), END.size());
    Console::out(std::string_view(line, START.size() + name.size() + END.size()));
}
}  // namespace

IPlatformUtilities::~IPlatformUtilities() = default;

bool IPlatformUtilities::is_running_under_wine() { return WineUtilities::is_wine_present(); }

bool IPlatformUtilities::is_linux() { return true; }

bool charging_on(const FBattery* battery) {
    return battery != nullptr && battery->has_battery && battery->is_connected_to_ac;
}

bool IPlatformUtilities::is_charging() { return charging_on(get_battery_status().get()); }

bool IPlatformUtilities::is_connected_to_ac() {
    std::shared_ptr<FBattery> battery = get_battery_status();
    return battery && battery->is_connected_to_ac;
}

bool IPlatformUtilities::is_steam_deck() {
    std::shared_ptr<FDevice> device = get_device();
    return device && device->device == EDevice::STEAM_DECK;
}

DetectionSource queries_of(IPlatformUtilities& platform) {
    return {cpu_of_query, vendor_of_files, firmware_of_files, &platform};
}

std::shared_ptr<FDevice> IPlatformUtilities::get_device() {
    // is_linux() first, as it always was.
    const EPlatform system = is_linux() ? EPlatform::LINUX : EPlatform::OTHER;
    return judge_device(*this, system, get_battery_status().get(), queries_of(*this));
}

namespace {
ESteamDeck detect_model(IPlatformUtilities& platform, const FDevice& device,
                        const DetectionSource& source);
}  // namespace

std::shared_ptr<FDevice> judge_device(IPlatformUtilities& platform, EPlatform system,
                                      const FBattery* battery, const DetectionSource& source) {
    auto device = std::make_shared<FDevice>();
    device->platform = system;
    device->device = (battery != nullptr && !battery->has_battery) ? EDevice::DESKTOP : EDevice::LAPTOP;

    ESteamDeck model = detect_model(platform, *device, source);
    if (model != ESteamDeck::NONE) {
        device->device = EDevice::STEAM_DECK;
        device->steam_deck_model = model;
    }
    return device;
}

ESteamDeck IPlatformUtilities::detect_steam_deck(const FDevice& device) {
    return detect_model(*this, device, queries_of(*this));
}

namespace {
ESteamDeck detect_model(IPlatformUtilities& platform, const FDevice& device,
                        const DetectionSource& source) {
    if (device.device == EDevice::STEAM_DECK && device.steam_deck_model != ESteamDeck::NONE) {
        return device.steam_deck_model;
    }

    ESteamDeck model = ESteamDeck::NONE;
    // Detection needs only the model name: the library's own platform object
    // may leave the flag words out (its source says how).
    std::shared_ptr<FCPUInfo> cpu = source.cpu(source.context);
    if (cpu) {
        // Compared lower-cased, byte by byte, without a copy: a host's
        // platform class may keep the record it returns, and other threads
        // may be reading it.
        for (const KnownModel& known : KNOWN_MODELS) {
            if (equals_lowered(cpu->model_name.c_str(), known.lower_name)) {
                model = known.model;
                print_detected_model(known.lower_name);
                break;
            }
        }
    } else {
        Console::out("CPU information not available.\n");
    }

    if (model == ESteamDeck::NONE) {
        std::shared_ptr<FOSVerInfo> os = platform.get_os_version();
        if (os) {
            // Byte comparison, as FString equality is, without building two FStrings.
            if (std::strcmp(os->variant_id.c_str(), "steamdeck") == 0 &&
                std::strcmp(os->name.c_str(), "SteamOS") == 0 &&
                could_be_a_steam_deck(device, source)) {
                model = ESteamDeck::UNKNOWN;
                Console::out("Steam Deck OS detected but model is unknown.\n");
            }
        } else {
            Console::out("OS version information not available.\n");
        }
    }
    return model;
}
}  // namespace

}  // namespace CorvaneLib
