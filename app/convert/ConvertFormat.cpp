/*
 * Translates between ConvertFormat values, their names and their file suffixes by scanning one
 * constant table, and recognises nameless input by its bytes. Lookups by name or path first fold
 * the text to lower case, so table text that is to match must itself be lower case. A lookup that
 * finds nothing returns an empty optional.
 */
#include "app/convert/ConvertFormat.h"

#include <algorithm>
#include <cctype>

namespace {

struct FormatEntry {
    ConvertFormat format;
    const char* name;
    const char* suffix;  // of an output file
    bool readable;       // an input the converter reads
};

// The editor's export suffixes; the two forum and game formats keep their distinguishing names.
constexpr FormatEntry kFormats[] = {
    {ConvertFormat::Vl, "vl", ".vl", true},
    {ConvertFormat::Png, "png", ".png", true},
    {ConvertFormat::Xpm, "xpm", ".xpm", false},
    {ConvertFormat::Txt, "txt", ".txt", true},
    {ConvertFormat::Csv, "csv", ".csv", false},
    {ConvertFormat::Xml, "xml", ".xml", false},
    {ConvertFormat::BBCode, "bbcode", "-BBCode.txt", false},
    {ConvertFormat::Cdda, "json", "-CDDA.txt", false},
    {ConvertFormat::Ans, "ans", ".ans", true},
    {ConvertFormat::XBin, "xb", ".xb", true},
    {ConvertFormat::Bin, "bin", ".bin", true},
};

// A format without a row would come out as the first row, vl, so a new enumerator needs its row in
// the table.
const FormatEntry& entryOf(ConvertFormat format) {
    for (const FormatEntry& e : kFormats) {
        if (e.format == format) return e;
    }
    return kFormats[0];
}

// The unsigned char parameter matters: std::tolower is undefined for negative values, which bytes
// above 127 have where char is signed.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The text must be longer than the ending: ".png" alone is refused, "a.png" matches.
bool endsWith(const std::string& text, std::string_view end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

const char* formatName(ConvertFormat format) { return entryOf(format).name; }

const char* outputSuffix(ConvertFormat format) { return entryOf(format).suffix; }

const std::vector<ConvertFormat>& outputFormats() {
    static const std::vector<ConvertFormat> formats = [] {
        std::vector<ConvertFormat> all;
        for (const FormatEntry& e : kFormats) all.push_back(e.format);
        return all;
    }();
    return formats;
}

std::optional<ConvertFormat> formatNamed(std::string_view name) {
    const std::string wanted = lower(name);
    if (wanted == "cdda") return ConvertFormat::Cdda;
    for (const FormatEntry& e : kFormats) {
        if (wanted == e.name) return e.format;
    }
    return std::nullopt;
}

std::optional<ConvertFormat> outputFormatOfFile(std::string_view path) {
    const std::string name = lower(path);
    // Tested before the table, since "a-BBCode.txt" also ends in ".txt" and would come out as Txt.
    if (endsWith(name, "-bbcode.txt")) return ConvertFormat::BBCode;
    if (endsWith(name, "-cdda.txt") || endsWith(name, ".json")) return ConvertFormat::Cdda;
    for (const FormatEntry& e : kFormats) {
        // Suffixes starting with "-" hold capitals that a lowered name cannot match; the tests
        // above cover them.
        if (e.suffix[0] == '.' && endsWith(name, e.suffix)) return e.format;
    }
    return std::nullopt;
}

std::optional<ConvertFormat> inputFormatOfFile(std::string_view path) {
    const std::string name = lower(path);
    for (const FormatEntry& e : kFormats) {
        if (e.readable && endsWith(name, e.suffix)) return e.format;
    }
    return std::nullopt;
}

std::optional<ConvertFormat> inputFormatOfBytes(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
        static_cast<unsigned char>(bytes[1]) == 0x8B)
        return ConvertFormat::Vl;
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return ConvertFormat::Png;
    if (bytes.size() >= 5 && bytes.compare(0, 5, "XBIN\x1a") == 0) return ConvertFormat::XBin;
    if (bytes.empty()) return std::nullopt;
    // The whole input is searched, so this comes after the signatures: compressed data may well
    // contain an escape byte.
    if (bytes.find('\x1b') != std::string_view::npos) return ConvertFormat::Ans;
    return ConvertFormat::Txt;
}
