// Fuzzes the machine report's JSON writer. The input is cut at 0x00 0x01
// pairs into pieces; the pieces are written as keys and strings of nested
// objects and arrays (the first byte of each piece choosing which), and the
// whole input as a file's bytes, as the report shows them: "content" when
// it is text, else "content_base64". Every output must parse; every string
// that was valid text must read back as its bytes, base64 must decode to the
// input, and string_size() must be the bytes string() wrote.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "report/JsonWriter.h"

using CorvaneLib::JsonWriter;
using Json = nlohmann::json;

namespace {

std::vector<std::string> pieces_of(const std::string& input) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = input.find(std::string_view("\0\1", 2), start);
        pieces.push_back(input.substr(start, cut == std::string::npos ? cut : cut - start));
        if (cut == std::string::npos || pieces.size() == 64) break;
        start = cut + 2;
    }
    return pieces;
}

std::string decode_base64(const std::string& text) {
    static const std::string DIGITS =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const std::size_t digit = DIGITS.find(c);
        fuzz_require(digit != std::string::npos, "base64 holds a byte that is no digit");
        value = (value << 6 | static_cast<unsigned>(digit)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = size ? std::string(reinterpret_cast<const char*>(data), size) : "";

    // A string alone: measured exactly, read back exactly when it is text.
    JsonWriter alone;
    alone.string(input);
    fuzz_require(JsonWriter::string_size(input) == alone.text().size(), "string_size");
    const Json string = Json::parse(alone.text(), nullptr, false);
    fuzz_require(!string.is_discarded() && string.is_string(), "a string does not parse");
    if (JsonWriter::is_text(input)) {
        fuzz_require(string.get<std::string>() == input, "text does not read back");
    }

    // A document of the pieces.
    JsonWriter json;
    json.begin_object();
    json.key("format");
    json.integer(1);
    json.key("pieces");
    json.begin_array();
    std::size_t open = 0;
    for (const std::string& piece : pieces_of(input)) {
        const unsigned char choice = piece.empty() ? 0 : static_cast<unsigned char>(piece[0]);
        switch (choice % 5) {
            case 0:
                json.string(piece);
                break;
            case 1:
                json.begin_object(choice & 8);
                json.key(piece);
                json.integer(static_cast<std::int64_t>(piece.size()) - 3);
                json.end_object();
                break;
            case 2:
                json.begin_array(choice & 8);
                ++open;
                break;
            case 3:
                if (open > 0) {
                    json.end_array();
                    --open;
                } else {
                    json.null();
                }
                break;
            case 4:
                json.boolean(choice & 8);
                break;
        }
    }
    for (; open > 0; --open) json.end_array();
    json.end_array();

    // The input as a file of the report.
    json.key("files");
    json.begin_object();
    json.key("/proc/bus/input/devices");
    json.begin_object(true);
    const bool text = JsonWriter::is_text(input);
    json.key(text ? "content" : "content_base64");
    json.string(text ? input : JsonWriter::base64(input));
    json.end_object();
    json.end_object();
    json.end_object();

    const Json document = Json::parse(json.text(), nullptr, false);
    fuzz_require(!document.is_discarded() && document.is_object(), "a document does not parse");
    const Json& file = document["files"]["/proc/bus/input/devices"];
    if (text) {
        fuzz_require(file["content"].get<std::string>() == input, "content is not the bytes");
    } else {
        const std::string encoded = file["content_base64"].get<std::string>();
        fuzz_require(encoded.size() == (input.size() + 2) / 3 * 4, "base64 length");
        fuzz_require(decode_base64(encoded) == input, "base64 is not the bytes");
    }
    return 0;
}
