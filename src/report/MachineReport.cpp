/*
 * Turns the answers already given, and the machine's files read again here, into one JSON text
 * that stays within a byte limit. Each section writer adds its own members to one shared
 * JsonWriter, so the order of the calls is the order of the text. The files come last because the
 * room for their bytes is whatever the sections before them left. A first pass writes the answers
 * whole; if the text is still too long, a second pass over the same files cuts texts and lists,
 * and if that fails too, a fixed error object takes the report's place.
 */
#include "report/MachineReport.h"

#include <algorithm>
#include <numeric>

#include <CorvaneLib/CorvaneVersion.h>

#include "TextRules.h"
#include "report/JsonWriter.h"
#include "report/MachineFiles.h"
#include "system/ReportSystem.h"

namespace CorvaneLib {

namespace {

// A criterion's key in "dock": its label with '_' for blanks and dashes
// ("non-native resolution" is "non_native_resolution").
std::string dock_key(const char* label) {
    // A copy, so that the criterion's own label keeps its blanks and dashes. The keys follow the
    // labels: rewording a label renames its member in the report.
    std::string key = label;
    for (char& c : key) {
        if (c == ' ' || c == '-') c = '_';
    }
    return key;
}

std::string kernel_release(const MachineSource& source) {
    // A replayed machine brings its own release, because asking the system would give that of the
    // machine doing the replay. Only a null pointer means "ask"; an empty string is reported as it
    // is.
    if (source.replayed_kernel_release != nullptr) return *source.replayed_kernel_release;
    return ReportSystem::kernel_release();
}

// How much of the answers a report keeps. A hostile /proc/cpuinfo can make
// the answers alone larger than the report's limit; then each text is cut
// and the lists are shortened, and the report says so.
struct Limits {
    // Counted in bytes before JSON escaping, so a text full of quotes or control characters can
    // take more room in the report than this.
    std::size_t longest_text;
    std::size_t most_items;
};
// No size is greater than npos, so cut() returns each text unchanged and std::min() picks the
// list's own size: the same writing code serves both passes.
const Limits WHOLE = {std::string::npos, std::string::npos};
const Limits SHORTENED = {256, 256};

// Cut at a character boundary, so that no character is split into U+FFFD.
std::string_view cut(std::string_view text, const Limits& limits) {
    if (text.size() <= limits.longest_text) return text;
    // text[end] is the first byte left out, and it exists because the text is longer than the
    // limit. While it is a continuation byte (binary 10xxxxxx), the cut would split a character,
    // so it moves back to that character's lead byte. With a limit of 256 and a three-byte
    // character at 255 to 257, end goes from 256 to 255 and the whole character is dropped. A text
    // of nothing but continuation bytes ends up empty.
    std::size_t end = limits.longest_text;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void write_text(JsonWriter& json, const char* key, const FString& value, const Limits& limits) {
    json.key(key);
    json.string(cut(value.view(), limits));
}

// An answer behind a null pointer is written as null rather than left out, so a reader of the
// report finds the same keys on every machine and can tell "no answer" from a false or zero one.
void write_answers(JsonWriter& json, const MachineAnswers& a, const Limits& limits) {
    json.key("answers");
    json.begin_object();
    json.key("linux");
    json.boolean(a.is_linux);
    json.key("wine");
    json.boolean(a.is_wine);
    json.key("docked");
    json.boolean(a.is_docked);

    json.key("device");
    if (a.device) {
        json.begin_object(true);
        json.key("platform");
        json.string(to_string(a.device->platform));
        json.key("device");
        json.string(to_string(a.device->device));
        json.key("steam_deck_model");
        json.string(to_string(a.device->steam_deck_model));
        json.end_object();
    } else {
        json.null();
    }

    json.key("battery");
    if (a.battery) {
        json.begin_object(true);
        json.key("has_battery");
        json.boolean(a.battery->has_battery);
        json.key("is_connected_to_ac");
        json.boolean(a.battery->is_connected_to_ac);
        json.key("battery_percent");
        json.integer(a.battery->battery_percent);
        json.end_object();
    } else {
        json.null();
    }

    json.key("cpu");
    if (a.cpu) {
        json.begin_object();
        write_text(json, "vendor_id", a.cpu->vendor_id, limits);
        write_text(json, "model_name", a.cpu->model_name, limits);
        json.key("physical_cores");
        json.integer(a.cpu->physical_cores);
        json.key("logical_cores");
        json.integer(a.cpu->logical_cores);
        json.key("flags");
        json.begin_array(true);
        // The flags are views of the words in a.cpu, so they are written only where that answer
        // exists. They are sorted, so a shortened list keeps the first 256 in that order, not the
        // first 256 the processor named.
        const std::size_t count = std::min(a.flags.size(), limits.most_items);
        for (std::size_t i = 0; i < count; ++i) json.string(cut(a.flags[i], limits));
        json.end_array();
        json.end_object();
    } else {
        json.null();
    }

    json.key("os");
    if (a.os) {
        json.begin_object();
        write_text(json, "name", a.os->name, limits);
        json.key("version");
        json.integer(a.os->version);
        write_text(json, "id", a.os->id, limits);
        write_text(json, "version_id", a.os->version_id, limits);
        write_text(json, "version_codename", a.os->version_codename, limits);
        write_text(json, "pretty_name", a.os->pretty_name, limits);
        write_text(json, "variant_id", a.os->variant_id, limits);
        json.end_object();
    } else {
        json.null();
    }

    json.key("dock");
    json.begin_object(true);
    // The criteria share one object with "score" and "threshold", so no label may turn into either
    // of those keys: the writer does not check for duplicates.
    for (const FDockCriterion& criterion : a.dock.criteria) {
        json.key(dock_key(criterion.label));
        json.integer(criterion.holds ? 1 : 0);
    }
    json.key("score");
    json.integer(a.dock.score);
    json.key("threshold");
    json.integer(a.dock.threshold);
    json.end_object();

    json.key("hardware");
    if (a.hardware) {
        const FHardware& h = *a.hardware;
        json.begin_object();
        json.key("form_factor");
        json.string(to_string(h.form_factor));
        json.key("known");
        json.boolean(h.known);
        write_text(json, "vendor", h.vendor, limits);
        write_text(json, "model", h.model, limits);
        json.key("controller_vendor_id");
        json.integer(h.controller_vendor_id);
        json.key("controller_product_id");
        json.integer(h.controller_product_id);
        json.key("panel_width");
        json.integer(h.panel_width);
        json.key("panel_height");
        json.integer(h.panel_height);
        json.key("panel_orientation");
        json.string(to_string(h.panel_orientation));
        json.key("panel_refresh_hz");
        json.integer(h.panel_refresh_hz);
        json.key("panel_width_mm");
        json.integer(h.panel_width_mm);
        json.key("panel_height_mm");
        json.integer(h.panel_height_mm);
        json.key("docked");
        json.boolean(h.docked);
        json.end_object();
    } else {
        json.null();
    }

    // The controllers by their ids, families and buses: never a name.
    json.key("controllers");
    if (a.controllers) {
        json.begin_object();
        json.key("count");
        json.integer(a.controllers->count);
        json.key("prompts");
        json.string(to_string(a.controllers->prompts));
        json.key("controllers");
        json.begin_array();
        // Written in full in both passes, as the limits are not applied to this list.
        for (const FController& pad : a.controllers->controllers) {
            json.begin_object(true);
            json.key("vendor_id");
            json.integer(pad.vendor_id);
            json.key("product_id");
            json.integer(pad.product_id);
            json.key("family");
            json.string(to_string(pad.family));
            json.key("bus");
            json.string(to_string(pad.bus));
            json.key("built_in");
            json.boolean(pad.built_in);
            json.end_object();
        }
        json.end_array();
        json.end_object();
    } else {
        json.null();
    }

    json.end_object();
}

void write_texts(JsonWriter& json, const MachineAnswers& a, const Limits& limits) {
    json.key("texts");
    json.begin_array();
    // Shortening keeps the earliest texts in the vector and drops those at its end.
    const std::size_t count = std::min(a.texts.size(), limits.most_items);
    for (std::size_t i = 0; i < count; ++i) {
        json.begin_object(true);
        json.key("stream");
        json.string(a.texts[i].stream == EConsoleStream::ERR ? "err" : "out");
        json.key("text");
        json.string(cut(a.texts[i].text, limits));
        json.end_object();
    }
    json.end_array();
}

void write_system(JsonWriter& json, const MachineSource& source, const MachineFiles& files) {
    json.key("system");
    json.begin_object();
    json.key("kernel");
    json.string(kernel_release(source));
    json.key("container_manager");
    // find() compares whole paths, so this literal has to match the path under which the
    // collection reports the file. Where no Linux files were collected it returns null, and the
    // member becomes null as it does for a file that could not be read.
    const ReportedFile* manager = files.find("/run/host/container-manager");
    if (manager != nullptr && manager->state == FileState::READ) {
        json.string(TextRules::first_line(manager->bytes));
    } else {
        json.null();
    }
    json.key("answered_by");
    json.string(source.answered_by);
    // The Wine the Windows build runs under; null natively (the Linux
    // library is never loaded by Wine itself).
    json.key("wine");
    const std::string wine = ReportSystem::wine_version();
    if (wine.empty()) {
        json.null();
    } else {
        json.string(wine);
    }
    json.end_object();
}

void write_directories(JsonWriter& json, const MachineFiles& files) {
    json.key("directories");
    json.begin_object();
    for (const ReportedDirectory& directory : files.directories) {
        json.key(JsonWriter::escape_name(directory.path));
        json.begin_object(true);
        // A directory that was listed but holds nothing gives an empty "entries" array, while one
        // that could not be listed gives a "state" instead, so the two stay distinct.
        if (directory.state == FileState::READ) {
            json.key("entries");
            json.begin_array();
            for (const std::string& name : directory.names) {
                json.string(JsonWriter::escape_name(name));
            }
            json.end_array();
            // Written only when entries were dropped, so its absence means that the list is
            // complete.
            if (directory.left_out > 0) {
                json.key("left_out");
                json.integer(static_cast<std::int64_t>(directory.left_out));
            }
        } else {
            json.key("state");
            json.string(state_name(directory.state, true));
        }
        json.end_object();
    }
    json.end_object();
}

// A file's entry as written: its bytes, base64 or a state.
enum class Shown { CONTENT, BASE64, STATE };

Shown shown_as(const ReportedFile& file) {
    if (file.state != FileState::READ) return Shown::STATE;
    return JsonWriter::is_text(file.bytes) ? Shown::CONTENT : Shown::BASE64;
}

// The bytes an entry adds beyond its path, and beyond a "too large" state
// (what every entry may fall back to), with room for the punctuation.
std::size_t value_size(const ReportedFile& file, Shown shown) {
    const std::size_t PUNCTUATION = 32;
    switch (shown) {
        case Shown::CONTENT:
            return JsonWriter::string_size(file.bytes) + PUNCTUATION;
        case Shown::BASE64:
            // Base64 writes four characters for every three bytes begun: 4 bytes give (4 + 2) / 3
            // = 2 groups, so 8 characters.
            return (file.bytes.size() + 2) / 3 * 4 + PUNCTUATION;
        case Shown::STATE:
            break;
    }
    // Whatever state the file is in, the "too large" word is measured, since this is also the cost
    // set aside for a file whose bytes may have to be dropped.
    return JsonWriter::string_size(state_name(FileState::TOO_LARGE, false)) + PUNCTUATION;
}

// Which files keep their bytes: the smallest first, as long as everything
// still fits `room` bytes, where each file counts at least as "too large".
std::vector<bool> files_that_fit(const MachineFiles& files, std::size_t room) {
    const std::size_t count = files.files.size();
    std::vector<bool> kept(count, false);
    std::vector<std::size_t> extra(count, 0);
    std::size_t needed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ReportedFile& file = files.files[i];
        // Paths are measured after escaping, as write_files() writes them: a backslash that
        // escaping doubles must be counted twice.
        const std::size_t least = JsonWriter::string_size(JsonWriter::escape_name(file.path)) +
                                  value_size(file, Shown::STATE);
        needed += least;
        const Shown shown = shown_as(file);
        if (shown != Shown::STATE) extra[i] = value_size(file, shown);
    }
    // Even with every file reduced to its state the entries do not fit, so none keeps its bytes.
    // The entries are still written, and build() deals with a text that is too long.
    if (needed > room) return kept;
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Files of equal cost stay in the order they were collected, so the same machine gives the
    // same choice each time.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return extra[a] < extra[b]; });
    for (std::size_t i : order) {
        if (shown_as(files.files[i]) == Shown::STATE) continue;
        // The costs only rise from here, so no later file could fit either. With room for 1000
        // bytes, 180 needed for the bare entries and costs of 500, 100 and 400, the 100 and 400
        // bring the total to 680, and the 500 would make it 1180, so that file loses its bytes.
        if (needed + extra[i] > room) break;
        needed += extra[i];
        kept[i] = true;
    }
    return kept;
}

void write_files(JsonWriter& json, const MachineFiles& files, std::size_t room) {
    // kept runs parallel to files.files, index by index, so the loop below must walk the files in
    // that same order.
    const std::vector<bool> kept = files_that_fit(files, room);
    json.key("files");
    json.begin_object();
    for (std::size_t i = 0; i < files.files.size(); ++i) {
        const ReportedFile& file = files.files[i];
        const Shown shown = shown_as(file);
        json.key(JsonWriter::escape_name(file.path));
        json.begin_object(true);
        // This file was read, but its bytes found no room. kept is also false for files that were
        // never read, so the first test is needed to let those show their own state below.
        if (shown != Shown::STATE && !kept[i]) {
            json.key("state");
            json.string(state_name(FileState::TOO_LARGE, false));
        } else if (shown == Shown::CONTENT) {
            json.key("content");
            json.string(file.bytes);
        } else if (shown == Shown::BASE64) {
            json.key("content_base64");
            json.string(JsonWriter::base64(file.bytes));
        } else {
            json.key("state");
            json.string(file.link_to_nothing ? LINK_TO_NOTHING : state_name(file.state, false));
        }
        json.end_object();
    }
    json.end_object();
}

std::string write_report(const MachineAnswers& answers, const MachineSource& source,
                         const MachineFiles& files, const Limits& limits) {
    JsonWriter json;
    json.begin_object();
    json.key("format");
    json.integer(1);
    json.key("version");
    json.string(CORVANE_VERSION_STRING);
    write_system(json, source, files);
    write_answers(json, answers, limits);
    write_texts(json, answers, limits);
    // Tells which pass wrote the report, not whether something was really cut: the second pass
    // sets it even if each text and list was within the limits.
    if (limits.most_items != WHOLE.most_items) {
        json.key("shortened");
        json.boolean(true);
    }
    if (answers.texts_lost) {  // out of memory while keeping a text
        json.key("texts_incomplete");
        json.boolean(true);
    }
    // No files were collected in this case, so "directories" and "files" still follow, as empty
    // objects.
    if (!source.linux_files) {
        // Windows itself: the answers came from its API, and no Linux file
        // was read for them (nor, here, for the report).
        json.key("files_left_out");
        json.string("the Windows API answered, not the Linux files");
    }
    write_directories(json, files);
    // The closing brackets and the final line break.
    const std::size_t CLOSING = 16;
    const std::size_t used = json.text().size() + CLOSING;
    // Both sizes are unsigned, so without the comparison a text already past the limit would wrap
    // round to an enormous room. With 1,048,000 bytes used, 576 are left for the files.
    write_files(json, files, used < MachineReport::MOST_BYTES ? MachineReport::MOST_BYTES - used : 0);
    json.end_object();
    return json.text() + "\n";
}

}  // namespace

std::string MachineReport::build(const MachineAnswers& answers, const MachineSource& source) {
    // The whole report's limit serves as the limit for one file: a larger file could never be
    // shown in it, so it is not kept in memory.
    const MachineFiles files =
        source.linux_files ? MachineFiles::collect(source.root, MOST_BYTES) : MachineFiles();

    std::string report = write_report(answers, source, files, WHOLE);
    // File bytes have already given way in the first pass, so what is too long here is the rest of
    // the text. Shorter answers may also leave room for files that the first pass had to drop.
    if (report.size() > MOST_BYTES) report = write_report(answers, source, files, SHORTENED);
    if (report.size() > MOST_BYTES) {
        // Only listings of huge hostile directories get here: the answers
        // and files cannot be shown within the limit at all.
        report = "{\"format\": 1, \"version\": \"" CORVANE_VERSION_STRING
                 "\", \"shortened\": true, \"error\": \"the machine's description does not fit "
                 "the report's limit\"}\n";
    }
    return report;
}

}  // namespace CorvaneLib
