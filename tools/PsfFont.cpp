/*
 * Reads a console font into memory in two stages: the whole file is first decompressed into a byte
 * vector, then one of two parsers, chosen by the magic bytes, checks the header, copies the
 * bitmaps and walks the Unicode table behind them. Both parsers feed the same two code point maps
 * through addCodePoint(), so lookups do not depend on the file version. The table is read in glyph
 * order, and that order decides which glyph wins when a code point is listed twice.
 */
#include "PsfFont.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeHasSequences = 0x04;
constexpr std::uint32_t kPsf2HasTable = 0x01;
// Eight 32-bit fields. load() demands this many bytes before calling parsePsf2(), which reads up
// to offset 31 without further checks.
constexpr std::size_t kPsf2HeaderSize = 32;
// Console fonts are a few kilobytes; anything beyond this is not a font.
constexpr std::size_t kMaxFileSize = 16u << 20;

// The caller must make sure that four bytes exist at this offset. Each byte is widened before the
// shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t readLe32(const std::vector<std::uint8_t>& data, std::size_t at) {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
           std::uint32_t(data[at + 3]) << 24;
}

// gzread() passes plain files through unchanged, so both forms load the same way.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& error) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    data.clear();
    std::uint8_t chunk[65536];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
        // The limit applies to the decompressed bytes and is tested after each chunk, so a small
        // archive that expands enormously is abandoned at most one chunk past the limit.
        if (data.size() > kMaxFileSize) {
            gzclose(file);
            error = path + " is too large for a console font";
            return false;
        }
    }
    const bool failed = got < 0;
    gzclose(file);
    if (failed) {
        error = "cannot decompress " + path;
        return false;
    }
    return true;
}

// Decodes one UTF-8 character at data[at]; returns its length, or 0 for a malformed byte.
std::size_t decodeUtf8(const std::vector<std::uint8_t>& data, std::size_t at, std::size_t end,
                       char32_t& codePoint) {
    const std::uint8_t lead = data[at];
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte gives the length and the top bits, and each following byte adds six more.
        // For E2 94 80 the value goes 0x2, 0x94, 0x2500.
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Tested before any following byte is read, so a character cut off by the end of the data
    // counts as malformed.
    if (at + length > end) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((data[at + i] & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (data[at + i] & 0x3F);
    }
    return length;
}

}  // namespace

bool PsfFont::load(const std::string& path, std::string& error) {
    std::vector<std::uint8_t> data;
    // A file that cannot be read leaves the font loaded earlier in place, whereas one that is read
    // and then refused leaves an empty font.
    if (!readWholeFile(path, data, error)) return false;
    *this = PsfFont();
    bool ok = false;
    // Four bytes are required although the magic has two, because parsePsf1() reads the mode and
    // the height right behind it.
    if (data.size() >= 4 && std::memcmp(data.data(), kPsf1Magic, 2) == 0) {
        ok = parsePsf1(data, error);
    } else if (data.size() >= kPsf2HeaderSize && std::memcmp(data.data(), kPsf2Magic, 4) == 0) {
        ok = parsePsf2(data, error);
    } else {
        error = "not a PC Screen Font";
    }
    if (!ok) {
        error = path + ": " + error;
        *this = PsfFont();
    }
    return ok;
}

std::optional<int> PsfFont::glyphFor(char32_t codePoint) const {
    const auto found = glyphs_.find(codePoint);
    if (found == glyphs_.end()) return std::nullopt;
    return found->second;
}

std::optional<int> PsfFont::glyphDrawnFor(char32_t codePoint) const {
    const auto found = drawnFor_.find(codePoint);
    if (found == drawnFor_.end()) return std::nullopt;
    return found->second;
}

bool PsfFont::pixel(int glyph, int x, int y) const {
    // Rows are padded to whole bytes. In a font 12 pixels wide, x = 10 is in the row's second byte
    // under mask 0x80 >> 2 = 0x20.
    const std::uint8_t byte = bitmaps_[std::size_t(glyph) * glyphBytes_ + y * rowBytes_ + x / 8];
    return (byte & (0x80 >> (x % 8))) != 0;
}

void PsfFont::addCodePoint(char32_t codePoint, int glyph, bool first) {
    // emplace() leaves an existing entry alone, so the earliest glyph keeps the code point. If
    // glyph 5 lists U+2500 second and glyph 9 lists it first, glyphs_ gives 5 and drawnFor_ gives
    // 9.
    glyphs_.emplace(codePoint, glyph);
    if (first) drawnFor_.emplace(codePoint, glyph);
}

bool PsfFont::parsePsf1(const std::vector<std::uint8_t>& data, std::string& error) {
    const std::uint8_t mode = data[2];
    width_ = 8;
    height_ = data[3];
    glyphCount_ = (mode & kPsf1Mode512) ? 512 : 256;
    rowBytes_ = 1;
    glyphBytes_ = height_;
    // The bitmaps follow the 4-byte header directly: 256 glyphs of height 16 put the table at 4 +
    // 256 * 16 = 4100.
    const std::size_t tableStart = 4 + std::size_t(glyphCount_) * glyphBytes_;
    if (height_ == 0 || data.size() < tableStart) {
        error = "truncated glyph data";
        return false;
    }
    if (!(mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences))) {
        error = "no Unicode table";
        return false;
    }
    bitmaps_.assign(data.begin() + 4, data.begin() + tableStart);

    // Per glyph: 16-bit code points, then optional sequences after 0xFFFE, ended by 0xFFFF.
    int glyph = 0;
    bool inSequence = false;
    bool first = true;
    // Stops at the last complete pair of bytes or after the last glyph. A table that ends early is
    // accepted, and the glyphs it does not reach simply have no code points.
    for (std::size_t at = tableStart; at + 1 < data.size() && glyph < glyphCount_; at += 2) {
        const char32_t unit = char32_t(data[at]) | char32_t(data[at + 1]) << 8;
        if (unit == 0xFFFF) {
            ++glyph;
            inSequence = false;
            first = true;
        } else if (unit == 0xFFFE) {
            // Everything from here to the next 0xFFFF belongs to sequences and is skipped, since a
            // sequence does not stand for a single character.
            inSequence = true;
        } else if (!inSequence) {
            addCodePoint(unit, glyph, first);
            first = false;
        }
    }
    return true;
}

bool PsfFont::parsePsf2(const std::vector<std::uint8_t>& data, std::string& error) {
    const std::uint32_t headerSize = readLe32(data, 8);
    const std::uint32_t flags = readLe32(data, 12);
    const std::uint32_t count = readLe32(data, 16);
    const std::uint32_t charSize = readLe32(data, 20);
    const std::uint32_t height = readLe32(data, 24);
    const std::uint32_t width = readLe32(data, 28);
    // The ranges are tested before the product, so (width + 7) / 8 * height cannot overflow. A
    // 12x24 glyph needs 2 * 24 = 48 bytes.
    if (width == 0 || height == 0 || width > 256 || height > 256 || count == 0 || count > 65536 ||
        charSize != (width + 7) / 8 * height || headerSize < kPsf2HeaderSize) {
        error = "implausible header";
        return false;
    }
    // Uses the header size stated in the file, so a header longer than 32 bytes is stepped over.
    const std::size_t tableStart = std::size_t(headerSize) + std::size_t(count) * charSize;
    if (data.size() < tableStart) {
        error = "truncated glyph data";
        return false;
    }
    if (!(flags & kPsf2HasTable)) {
        error = "no Unicode table";
        return false;
    }
    width_ = int(width);
    height_ = int(height);
    glyphCount_ = int(count);
    rowBytes_ = int((width + 7) / 8);
    glyphBytes_ = int(charSize);
    bitmaps_.assign(data.begin() + headerSize, data.begin() + tableStart);

    // Per glyph: UTF-8 characters, then optional sequences after 0xFE, ended by 0xFF.
    int glyph = 0;
    bool inSequence = false;
    bool first = true;
    std::size_t at = tableStart;
    while (at < data.size() && glyph < glyphCount_) {
        const std::uint8_t byte = data[at];
        // 0xFF and 0xFE never occur in UTF-8, so they can be recognised as markers before any
        // decoding.
        if (byte == 0xFF) {
            ++glyph;
            inSequence = false;
            first = true;
            ++at;
        } else if (byte == 0xFE) {
            inSequence = true;
            ++at;
        } else {
            char32_t codePoint = 0;
            // Characters inside a sequence are decoded too, because their length is needed to step
            // over them; a malformed one there also refuses the file.
            const std::size_t length = decodeUtf8(data, at, data.size(), codePoint);
            if (length == 0) {
                error = "malformed UTF-8 in the Unicode table";
                return false;
            }
            if (!inSequence) {
                addCodePoint(codePoint, glyph, first);
                first = false;
            }
            at += length;
        }
    }
    return true;
}
