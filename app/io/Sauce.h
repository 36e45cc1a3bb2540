// Sauce: the metadata record that text-mode art files carry at their end. The last 128 bytes of a file
// are the record ("SAUCE00", title, author, group, date, size, types, type-dependent numbers, flags and
// a font name); an optional comment block ("COMNT" and 64-byte lines) stands before it, and the byte 26
// (SUB) usually before both, so that a viewer which types the file stops at the art.
// Text fields are raw bytes of the file's own code page (CP437 for the art this program reads), padded
// with spaces, the font name with zeros; they are returned and taken without padding.
// Errors: parseSauce() reads untrusted bytes: a missing or foreign record gives no value; a comment
// count that does not fit the file, or a comment block without its "COMNT" mark, is dropped (the
// record itself still counts) and reported in `commentsDropped`. Nothing is logged here.
// Threading: plain values and functions, any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kSauceRecordSize = 128;   // bytes of the record, from "SAUCE00" on
inline constexpr std::size_t kSauceCommentSize = 64;   // bytes of one comment line
inline constexpr std::size_t kSauceMaxComments = 255;  // the count is one byte
inline constexpr unsigned char kSauceEof = 26;         // SUB, the end of the art before the record

// Field widths of the record's text fields.
inline constexpr std::size_t kSauceTitleSize = 35;
inline constexpr std::size_t kSauceAuthorSize = 20;
inline constexpr std::size_t kSauceGroupSize = 20;
inline constexpr std::size_t kSauceDateSize = 8;
inline constexpr std::size_t kSauceFontSize = 22;

// Data types and the file types used with them.
inline constexpr std::uint8_t kSauceDataNone = 0;
inline constexpr std::uint8_t kSauceDataCharacter = 1;   // file type kSauceFileAnsi, kSauceFileAscii, ...
inline constexpr std::uint8_t kSauceDataBinaryText = 5;  // file type: width / 2
inline constexpr std::uint8_t kSauceDataXBin = 6;
inline constexpr std::uint8_t kSauceFileAscii = 0;
inline constexpr std::uint8_t kSauceFileAnsi = 1;

// Bits of the flags byte (character and binary text data).
inline constexpr std::uint8_t kSauceFlagIce = 0x01;            // bright backgrounds instead of blinking
inline constexpr std::uint8_t kSauceLetterSpacingMask = 0x06;  // 0 unset, 1 eight pixels, 2 nine pixels
inline constexpr std::uint8_t kSauceAspectMask = 0x18;         // 0 unset, 1 legacy (stretched), 2 square

enum class SauceLetterSpacing : std::uint8_t { Unset = 0, EightPixels = 1, NinePixels = 2, Invalid = 3 };
enum class SauceAspect : std::uint8_t { Unset = 0, Legacy = 1, Square = 2, Invalid = 3 };

struct SauceRecord {
    std::string title;           // at most kSauceTitleSize bytes
    std::string author;          // at most kSauceAuthorSize bytes
    std::string group;           // at most kSauceGroupSize bytes
    std::string date;            // "CCYYMMDD" or empty; at most kSauceDateSize bytes
    std::uint32_t fileSize = 0;  // bytes of the content before the metadata, as the file says
    std::uint8_t dataType = kSauceDataCharacter;
    std::uint8_t fileType = kSauceFileAnsi;
    std::array<std::uint16_t, 4> tInfo{};  // character data: width, height, 0, 0
    std::uint8_t flags = 0;                // kSauceFlagIce, letter spacing, aspect
    std::string fontName;                  // TInfoS, e.g. "IBM VGA"; at most kSauceFontSize bytes
    std::vector<std::string> comments;     // at most kSauceMaxComments lines of kSauceCommentSize bytes

    bool iceColors() const { return (flags & kSauceFlagIce) != 0; }
    void setIceColors(bool on) {
        flags = static_cast<std::uint8_t>(on ? flags | kSauceFlagIce : flags & ~kSauceFlagIce);
    }
    SauceLetterSpacing letterSpacing() const {
        return static_cast<SauceLetterSpacing>((flags & kSauceLetterSpacingMask) >> 1);
    }
    SauceAspect aspect() const { return static_cast<SauceAspect>((flags & kSauceAspectMask) >> 3); }

    bool operator==(const SauceRecord&) const = default;
};

struct SauceParse {
    SauceRecord record;
    std::size_t contentLength = 0;  // bytes before the metadata (and before its SUB, when there is one)
    bool commentsDropped = false;   // the comment count pointed outside the file or at no "COMNT" mark
};

// The record at the end of `bytes`, or nothing when the last 128 bytes are not a "SAUCE00" record.
std::optional<SauceParse> parseSauce(std::string_view bytes);

// `content` followed by SUB, the comment block (when there are comments) and the record. Text fields
// longer than their width are cut, shorter ones padded; at most kSauceMaxComments comments are written.
// The file size written is content.size() (at most 2^32 - 1), whatever the record's fileSize holds.
std::string encodeSauce(std::string_view content, const SauceRecord& record);
