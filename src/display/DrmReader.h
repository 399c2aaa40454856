#pragma once

#include <string>
#include <string_view>

#include "system/ReadFiles.h"

namespace CorvaneLib {

class DirectoryListing;
class FileReader;

// What the kernel's display connectors say about screens outside the machine.
struct DisplayOutputs {
    bool external_connected = false;  // some external connector's status is "connected"
    bool external_shown = false;      // ... and that connector's "enabled" is "enabled"
};

// The kernel's DRM class, "/sys/class/drm": one entry per connector, named
// "card<N>-<TYPE>-<M>", each with one-line "status" and "enabled" files.
class DrmReader {
public:
    // The files read: "/sys/class/drm" and the members of the external connectors.
    static const char* const DRM;  // "/sys/class/drm"
    static const ReadFiles FILES;

    // Lists root + "/sys/class/drm" and reads the "status" file of every
    // external connector, and the "enabled" file of a connected one. A
    // directory that cannot be listed gives all false. Prints nothing, throws
    // nothing but std::bad_alloc.
    static DisplayOutputs read(const std::string& root);

    // One entry of a listing of "/sys/class/drm" opened with `file`, as
    // read() takes it: an external connector's "status", and "enabled"
    // when connected, into `outputs`; nothing once a shown one was seen.
    static void read_entry(const FileReader& file, DirectoryListing& directory, const char* name,
                           DisplayOutputs& outputs);

    // The connector type of an entry named "card<N>-<TYPE>-<M>", with N and M
    // decimal; TYPE may itself hold a dash ("HDMI-A"). False for any other
    // name ("card0", "renderD128", "version").
    static bool connector_type(std::string_view entry_name, std::string_view& type);

    // True for the kernel's connector types of a socket that a screen is
    // plugged into; false for built-in panels (eDP, LVDS, DSI, DPI, SPI, I2C),
    // outputs without a screen (Virtual, Writeback), the firmware's boot
    // framebuffer (Unknown) and any type this list does not know.
    static bool is_external(std::string_view type);
};

}  // namespace CorvaneLib
