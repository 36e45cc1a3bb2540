/*
 * Reads and writes the SAUCE metadata that follows a file's content: an end-of-file mark, an
 * optional comment block and a record of fixed size at the very end. parseSauce works backwards
 * from the end, finding the record first, then the comments its count announces, then where the
 * content stops. encodeSauce lays the same parts out forwards, and both take their field widths
 * from the same constants, so they must change together.
 */
#include "app/io/Sauce.h"

#include <algorithm>

namespace {

constexpr std::string_view kRecordId = "SAUCE00";
constexpr std::string_view kCommentId = "COMNT";

// Offsets inside the record.
constexpr std::size_t kTitleAt = 7;
constexpr std::size_t kAuthorAt = kTitleAt + kSauceTitleSize;
constexpr std::size_t kGroupAt = kAuthorAt + kSauceAuthorSize;
constexpr std::size_t kDateAt = kGroupAt + kSauceGroupSize;
constexpr std::size_t kFileSizeAt = kDateAt + kSauceDateSize;
constexpr std::size_t kDataTypeAt = kFileSizeAt + 4;
constexpr std::size_t kFileTypeAt = kDataTypeAt + 1;
constexpr std::size_t kTInfoAt = kFileTypeAt + 1;
constexpr std::size_t kCommentsAt = kTInfoAt + 8;
constexpr std::size_t kFlagsAt = kCommentsAt + 1;
constexpr std::size_t kFontAt = kFlagsAt + 1;
// Each offset builds on the one before, so a wrong width anywhere in the chain stops the build
// here.
static_assert(kFontAt + kSauceFontSize == kSauceRecordSize);

// Writers pad with spaces or zeros, and some with both; neither belongs to the text.
std::string unpadded(std::string_view field) {
    std::size_t end = field.size();
    while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
    std::string_view text = field.substr(0, end);
    // A zero inside ends the text as well: what follows is the rest of an older, longer value.
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    return std::string(text);
}

// Lowest byte first: 0x34 0x12 gives 0x1234. The caller makes sure that at + count lies within the
// bytes and that count is at most 4. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended over the higher ones.
std::uint32_t readLittle(std::string_view bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

void writeLittle(std::string& out, std::uint32_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Adds exactly `width` bytes, cutting longer text and padding shorter, which keeps every later
// field at its offset.
void writeField(std::string& out, std::string_view text, std::size_t width, char pad) {
    const std::string_view cut = text.substr(0, std::min(text.size(), width));
    out.append(cut);
    out.append(width - cut.size(), pad);
}

}  // namespace

// With 1000 bytes of content, the mark and two comments, the record starts at 1000 + 1 + 133 =
// 1134. The block of 5 + 2 * 64 = 133 bytes puts metadataAt at 1001, and the mark before it brings
// contentLength to 1000.
std::optional<SauceParse> parseSauce(std::string_view bytes) {
    // The size is checked first because the subtraction below would wrap around on shorter input.
    if (bytes.size() < kSauceRecordSize) return std::nullopt;
    const std::size_t recordAt = bytes.size() - kSauceRecordSize;
    const std::string_view raw = bytes.substr(recordAt);
    if (raw.substr(0, kRecordId.size()) != kRecordId) return std::nullopt;

    SauceParse parse;
    SauceRecord& r = parse.record;
    r.title = unpadded(raw.substr(kTitleAt, kSauceTitleSize));
    r.author = unpadded(raw.substr(kAuthorAt, kSauceAuthorSize));
    r.group = unpadded(raw.substr(kGroupAt, kSauceGroupSize));
    r.date = unpadded(raw.substr(kDateAt, kSauceDateSize));
    // Reported as stored; the content length below comes from positions in the bytes, not from
    // this number.
    r.fileSize = readLittle(raw, kFileSizeAt, 4);
    r.dataType = static_cast<std::uint8_t>(raw[kDataTypeAt]);
    r.fileType = static_cast<std::uint8_t>(raw[kFileTypeAt]);
    for (std::size_t i = 0; i < r.tInfo.size(); ++i) {
        r.tInfo[i] = static_cast<std::uint16_t>(readLittle(raw, kTInfoAt + 2 * i, 2));
    }
    const std::size_t count = static_cast<unsigned char>(raw[kCommentsAt]);
    r.flags = static_cast<std::uint8_t>(raw[kFlagsAt]);
    r.fontName = unpadded(raw.substr(kFontAt, kSauceFontSize));

    // The count is a byte, so the block is at most 5 + 255 * 64 bytes; it must still fit before the
    // record and begin with its mark, or the count is not believed.
    std::size_t metadataAt = recordAt;
    if (count > 0) {
        const std::uint64_t blockSize =
            kCommentId.size() + static_cast<std::uint64_t>(count) * kSauceCommentSize;
        // The size comparison has to come first, or recordAt - blockSize could wrap around.
        if (blockSize <= recordAt && bytes.substr(recordAt - blockSize, kCommentId.size()) == kCommentId) {
            metadataAt = recordAt - static_cast<std::size_t>(blockSize);
            r.comments.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t at = metadataAt + kCommentId.size() + i * kSauceCommentSize;
                r.comments.push_back(unpadded(bytes.substr(at, kSauceCommentSize)));
            }
        } else {
            // metadataAt stays at the record, so the bytes of a doubtful block count as content
            // and the flag tells the caller.
            parse.commentsDropped = true;
        }
    }
    parse.contentLength = metadataAt;
    // At most one mark is taken off; a further one before it stays part of the content. The test
    // for zero guards the index when nothing precedes the metadata.
    if (metadataAt > 0 && static_cast<unsigned char>(bytes[metadataAt - 1]) == kSauceEof)
        --parse.contentLength;
    return parse;
}

std::string encodeSauce(std::string_view content, const SauceRecord& record) {
    // Comments beyond the limit are left out, and this same count sizes the block and is stored in
    // the record, so the two agree.
    const std::size_t count = std::min(record.comments.size(), kSauceMaxComments);
    std::string out;
    out.reserve(content.size() + 1 + (count > 0 ? kCommentId.size() + count * kSauceCommentSize : 0) +
                kSauceRecordSize);
    out.append(content);
    // Added even when the content already ends in such a byte; as parseSauce removes just one, the
    // content comes back unchanged.
    out += static_cast<char>(kSauceEof);
    if (count > 0) {
        out.append(kCommentId);
        for (std::size_t i = 0; i < count; ++i) writeField(out, record.comments[i], kSauceCommentSize, ' ');
    }
    out.append(kRecordId);
    writeField(out, record.title, kSauceTitleSize, ' ');
    writeField(out, record.author, kSauceAuthorSize, ' ');
    writeField(out, record.group, kSauceGroupSize, ' ');
    writeField(out, record.date, kSauceDateSize, ' ');
    // The stored size is that of `content`, whatever record.fileSize says, and it stops at
    // 0xffffffff because the field has four bytes.
    const std::uint64_t size = std::min<std::uint64_t>(content.size(), 0xffffffffu);
    writeLittle(out, static_cast<std::uint32_t>(size), 4);
    out += static_cast<char>(record.dataType);
    out += static_cast<char>(record.fileType);
    for (const std::uint16_t v : record.tInfo) writeLittle(out, v, 2);
    out += static_cast<char>(count);
    out += static_cast<char>(record.flags);
    // The font name is padded with zeros where the other text fields use spaces; unpadded strips
    // either.
    writeField(out, record.fontName, kSauceFontSize, '\0');
    return out;
}
