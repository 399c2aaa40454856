// Fuzzes the SMBIOS table decoder on what GetSystemFirmwareTable('RSMB')
// could write. Besides not crashing or reading outside the input (a copy of
// exactly its size), every string it gives must be one of the input's own:
// a run of bytes without NUL, ended by a NUL or by the input's end.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "firmware/SmbiosTable.h"

using namespace CorvaneLib;

namespace {

void check_string(const std::string& input, const std::string& text) {
    if (text.empty()) return;
    fuzz_require(text.find('\0') == std::string::npos, "a string holds no NUL");
    const std::size_t at = input.find(text + '\0');
    fuzz_require(at != std::string::npos, "a string is one of the table's, ended by a NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const FirmwareStrings found =
        SmbiosTable::decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (const std::string* text :
         {&found.sys_vendor, &found.product_name, &found.board_vendor, &found.board_name,
          &found.product_version, &found.bios_date}) {
        check_string(bytes, *text);
    }
    return 0;
}
