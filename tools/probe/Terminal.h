#pragma once

#include <string>
#include <string_view>

// What the probe prints comes from files of the machine or of a report, which
// anyone may have written: a terminal must get none of their control codes
// (an OSC 52 sequence in a CPU's model name writes a terminal's clipboard).

// `text` with every C0 control but the line break, DEL, every C1 control
// (U+0080..U+009F) and every byte that starts no valid UTF-8 sequence written
// as "\xHH" (a C1 control as "\u00HH"); the rest as it is.
std::string printable(std::string_view text);

// A JSON text as a terminal may show it: DEL and C1 controls, which JSON
// lets stand raw inside strings, written as "\u00HH" escapes, which a JSON
// reader reads back the same. Any other byte stays.
std::string printable_json(std::string_view json);
