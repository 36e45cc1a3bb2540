#include "app/io/AnsiFormat.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "app/io/AnsiDialects.h"
#include "app/io/SourceFile.h"
#include "engine/JLog.h"
#include "engine/TextData.h"

const std::array<XColor, 8> kAnsiNormalColors{XColor(0, 0, 0),     XColor(170, 0, 0),    XColor(0, 170, 0),
                                              XColor(170, 85, 0),  XColor(0, 0, 170),    XColor(170, 0, 170),
                                              XColor(0, 170, 170), XColor(170, 170, 170)};
const std::array<XColor, 8> kAnsiBrightColors{
    XColor(85, 85, 85),  XColor(255, 85, 85),  XColor(85, 255, 85),  XColor(255, 255, 85),
    XColor(85, 85, 255), XColor(255, 85, 255), XColor(85, 255, 255), XColor(255, 255, 255)};

namespace {

constexpr char kEsc = 27;
constexpr unsigned char kSub = 26;
constexpr int kDefaultFore = 7;
constexpr int kDefaultBack = 0;
constexpr int kTabCells = 8;  // a tab moves the cursor this far, as the common renderer of the art does
// Codes named in the one summary warning of a file; the rest are only counted.
constexpr std::size_t kNamedIgnoredCodes = 8;
// Digits of a parameter that are read; a longer number saturates instead of overflowing.
constexpr std::size_t kMaxParameterDigits = 9;

const CellImageCell kBlankCell{32, colorBlack, colorBlack};

bool isParameterByte(unsigned char b) { return b >= 0x30 && b <= 0x3f; }
bool isIntermediateByte(unsigned char b) { return b >= 0x20 && b <= 0x2f; }
bool isFinalByte(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

// The numbers of a control sequence's parameter text, split at ";": an empty piece is -1 (the
// command's default), a piece that is not a number is -2. Pieces past the first 64 are dropped.
std::vector<int> numbersOf(std::string_view text) {
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= text.size() && numbers.size() < 64) {
        std::size_t stop = text.find(';', start);
        if (stop == std::string_view::npos) stop = text.size();
        const std::string_view piece = text.substr(start, stop - start);
        int value = piece.empty() ? -1 : 0;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            if (c < '0' || c > '9') {
                value = -2;
                break;
            }
            if (i < kMaxParameterDigits) value = value * 10 + (c - '0');
        }
        numbers.push_back(value);
        start = stop + 1;
    }
    return numbers;
}

// The picture as a cursor writes it: glyphs land at the cursor, which moves right and wraps to the next
// row after the last column; line feeds, cursor moves and the colour codes steer it, as the renderers
// of ANSI art do. Rows are allocated only when something is written into them, and a cursor that goes
// below the largest picture stops the import, so a file can never ask for more memory than that.
class AnsiParser {
public:
    AnsiParser(const std::string& fileName, const AnsiImportOptions& options, std::int32_t width, bool ice)
        : fileName_(fileName), options_(options), width_(width), ice_(ice) {}

    AnsiParse run(std::string_view bytes, AnsiImport& out) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == kSub) break;
            if (b == static_cast<unsigned char>(kEsc)) {
                const Step step = escape(bytes, i);
                if (step == Step::Animated) return AnsiParse::Animated;
                if (step == Step::TooLarge) return AnsiParse::TooLarge;
                continue;
            }
            ++i;
            bool ok = true;
            if (b == '\n') {
                ++lineNumber_;
                lineStart_ = i;
                ok = nextRow();
            } else if (b == '\r') {
                // Ignored: a line ends at its line feed, and a lone CR is taken as nothing by every reader.
            } else if (b == '\t') {
                ok = forward(kTabCells);
            } else {
                ok = put(b);
            }
            if (!ok) return AnsiParse::TooLarge;
        }
        summarise();
        // Rows count as far as line ends and wraps went down, and as far as glyphs went.
        const std::int32_t height = std::max(writtenRows_, std::min(reachedRows_, kMaxAnsiRows));
        if (height == 0) {
            VOK::log().error("File empty, ignoring", kAnsiImportContext);
            return AnsiParse::Empty;
        }
        CellImage image(width_, height, kBlankCell);
        bool outOfRange = false;
        for (std::size_t y = 0; y < rows_.size() && y < static_cast<std::size_t>(height); ++y) {
            const std::vector<CellImageCell>& row = rows_[y];
            for (std::size_t x = 0; x < row.size(); ++x) {
                CellImageCell cell = row[x];
                if (cell.glyph > options_.glyphCount - 1) {
                    cell.glyph = 32;
                    outOfRange = true;
                }
                image.at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) = cell;
            }
        }
        out.image = std::move(image);
        out.outOfRangeGlyphs = outOfRange;
        return AnsiParse::Imported;
    }

private:
    enum class Step { Done, Animated, TooLarge };

    // The cursor at (x, y); false (after the ERROR) when y lies past the largest picture. The row just
    // below it may be reached (the line end of the last row), but nothing is written there.
    bool moveTo(long long x, long long y) {
        if (y > kMaxAnsiRows) return tooTall();
        x_ = static_cast<std::int32_t>(x);
        y_ = static_cast<std::int32_t>(y);
        return true;
    }

    bool tooTall() {
        VOK::log().error("Image taller than " + std::to_string(kMaxAnsiRows) + " rows, ignoring: " +
                             fileName_ + " (line " + std::to_string(lineNumber_ + 1) + ")",
                         kAnsiImportContext);
        return false;
    }

    // The start of the next row, by a line end or a wrap: the rows passed so belong to the picture even
    // when nothing is written into them.
    bool nextRow() {
        if (!moveTo(0, static_cast<long long>(y_) + 1)) return false;
        reachedRows_ = std::max(reachedRows_, y_);
        return true;
    }

    // Right by n cells; reaching the end of the row wraps as a glyph there would.
    bool forward(long long n) {
        const long long x = std::min<long long>(x_ + n, width_);
        if (x >= width_) return nextRow();
        x_ = static_cast<std::int32_t>(x);
        return true;
    }

    bool put(unsigned char glyph) {
        if (y_ >= kMaxAnsiRows) return tooTall();
        if (rows_.size() <= static_cast<std::size_t>(y_)) rows_.resize(static_cast<std::size_t>(y_) + 1);
        std::vector<CellImageCell>& row = rows_[static_cast<std::size_t>(y_)];
        if (row.empty()) row.assign(static_cast<std::size_t>(width_), kBlankCell);
        const int fore = fore_ + (bold_ || foreHigh_ ? 8 : 0);
        const int back = back_ + (backHigh_ || (ice_ && blink_) ? 8 : 0);
        // A space on black shows nothing of its foreground; it is read as the blank a cursor move leaves,
        // which is also what the export skips, so a picture reads back exactly as it was read. An exact
        // colour (the 256 and 24-bit dialects) wins over the indices and is kept as written.
        if (glyph == ' ' && back == 0 && !backExact_) {
            row[static_cast<std::size_t>(x_)] = kBlankCell;
        } else {
            row[static_cast<std::size_t>(x_)] =
                CellImageCell{glyph, foreExact_.value_or(colorOf(fore)), backExact_.value_or(colorOf(back))};
        }
        writtenRows_ = std::max(writtenRows_, y_ + 1);
        return forward(1);
    }

    static const XColor& colorOf(int index) {
        return index < 8 ? kAnsiNormalColors[static_cast<std::size_t>(index)]
                         : kAnsiBrightColors[static_cast<std::size_t>(index - 8)];
    }

    void ignore(std::string_view code) {
        ++ignored_;
        if (ignoredNames_.size() >= kNamedIgnoredCodes) return;
        const std::string name(code.substr(0, 32));
        for (const std::string& known : ignoredNames_) {
            if (known == name) return;
        }
        ignoredNames_.push_back(name);
    }

    void summarise() {
        if (ignored_ == 0) return;
        std::string names;
        for (const std::string& n : ignoredNames_) names += (names.empty() ? "" : ", ") + n;
        VOK::log().warning(std::to_string(ignored_) + " escape codes ignored in " + fileName_ + " (" + names +
                               (ignoredNames_.size() >= kNamedIgnoredCodes ? ", ..." : "") + ")",
                           kAnsiImportContext);
    }

    // The escape sequence at `i`; `i` moves past it. A control sequence (ESC [) is carried out; control
    // strings (ESC ] for operating system commands, ESC P, ESC X, ESC ^, ESC _) are skipped to their
    // terminator, other escapes with their intermediate and final bytes.
    Step escape(std::string_view bytes, std::size_t& i) {
        const std::size_t at = i;
        std::size_t p = i + 1;
        const auto byteAt = [&bytes](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
        if (p >= bytes.size()) return incomplete(at, bytes.size(), i);
        const unsigned char kind = byteAt(p);
        if (kind == '[') {
            ++p;
            const std::size_t parametersAt = p;
            while (p < bytes.size() && isParameterByte(byteAt(p))) ++p;
            const std::size_t parametersEnd = p;
            while (p < bytes.size() && isIntermediateByte(byteAt(p))) ++p;
            if (p >= bytes.size() || !isFinalByte(byteAt(p))) return incomplete(at, p, i);
            i = p + 1;
            return control(bytes.substr(parametersAt, parametersEnd - parametersAt),
                           bytes.substr(parametersEnd, p - parametersEnd), static_cast<char>(byteAt(p)),
                           bytes.substr(at + 1, p - at));
        }
        if (kind == ']' || kind == 'P' || kind == 'X' || kind == '^' || kind == '_') {
            // Ends at BEL (operating system commands) or at the string terminator ESC backslash.
            for (++p; p < bytes.size(); ++p) {
                if (byteAt(p) == 7) break;
                if (byteAt(p) == static_cast<unsigned char>(kEsc) && p + 1 < bytes.size() &&
                    bytes[p + 1] == '\\') {
                    ++p;
                    break;
                }
            }
            i = std::min(p + 1, bytes.size());
            countLines(bytes, at, i);
            return Step::Done;
        }
        while (p < bytes.size() && isIntermediateByte(byteAt(p))) ++p;
        if (p >= bytes.size() || byteAt(p) < 0x30 || byteAt(p) > 0x7e) return incomplete(at, p, i);
        i = p + 1;
        ignore(std::string("ESC ") + bytes[at + 1]);
        return Step::Done;
    }

    // A sequence cut short by the end of the file or by a byte that cannot belong to it: reported once,
    // and reading goes on with that byte.
    Step incomplete(std::size_t at, std::size_t stop, std::size_t& i) {
        if (!incompleteReported_) {
            incompleteReported_ = true;
            VOK::log().error("Incomplete command at line " + std::to_string(lineNumber_ + 1) + " character " +
                                 std::to_string(at - lineStart_),
                             kAnsiImportContext);
        }
        i = std::max(stop, at + 1);
        return Step::Done;
    }

    // Line feeds inside a skipped string still count for the line numbers of the messages.
    void countLines(std::string_view bytes, std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) {
            if (bytes[k] != '\n') continue;
            ++lineNumber_;
            lineStart_ = k + 1;
        }
    }

    Step control(std::string_view parameters, std::string_view intermediates, char command,
                 std::string_view whole) {
        // Private parameters ("=3h", "?25l") and intermediates only switch terminal modes.
        const bool plain =
            intermediates.empty() && (parameters.empty() || isdigitOrSemicolon(parameters.front()));
        if (!plain) {
            if (command != 'h' && command != 'l') ignore(whole);
            return Step::Done;
        }
        const std::vector<int> n = numbersOf(parameters);
        const long long count = n.empty() || n.front() < 1 ? 1 : n.front();
        switch (command) {
            case 'm':
                // The old editors' way of writing a reset: the defaults, not black on black.
                if (parameters == "0;40;30") {
                    reset();
                } else {
                    selectGraphics(n);
                }
                return Step::Done;
            case 'C':
                return forward(count) ? Step::Done : Step::TooLarge;
            case 'D':
                x_ = static_cast<std::int32_t>(std::max<long long>(0, x_ - count));
                return Step::Done;
            case 'A':
                y_ = static_cast<std::int32_t>(std::max<long long>(0, y_ - count));
                return Step::Done;
            case 'B':
                return moveTo(x_, y_ + count) ? Step::Done : Step::TooLarge;
            case 's':
                savedX_ = x_;
                savedY_ = y_;
                return Step::Done;
            case 'u':
                x_ = savedX_;
                y_ = savedY_;
                return Step::Done;
            case 'H':
            case 'f':
            case 'J':
                VOK::log().warning("Suspected animated .ans file, aborting", kAnsiImportContext);
                return Step::Animated;
            case 't':
                pcColor(n);
                return Step::Done;
            case 'K':
            case 'h':
            case 'l':
                return Step::Done;
            default:
                ignore(whole);
                return Step::Done;
        }
    }

    static bool isdigitOrSemicolon(char c) { return (c >= '0' && c <= '9') || c == ';'; }

    void reset() {
        fore_ = kDefaultFore;
        back_ = kDefaultBack;
        bold_ = false;
        blink_ = false;
        foreHigh_ = false;
        backHigh_ = false;
        foreExact_.reset();
        backExact_.reset();
    }

    // The PC editors' 24-bit form, ESC [ 0;r;g;b t (back) and ESC [ 1;r;g;b t (fore); a "t" sequence of
    // any other form changes nothing.
    void pcColor(const std::vector<int>& n) {
        const std::vector<long long> values(n.begin(), n.end());
        bool isFore = false;
        XColor color;
        if (pcTrueColor(values, isFore, color)) (isFore ? foreExact_ : backExact_) = color;
    }

    // 38 or 48 at n[k] followed by "5;n" or "2;r;g;b": the exact colour is set and `k` moves to its last
    // number. Anything else is left to the caller, the pieces after it being codes of their own.
    bool extendedColorAt(const std::vector<int>& n, std::size_t& k, bool isFore) {
        const auto from = n.begin() + static_cast<std::ptrdiff_t>(k + 1);
        const auto to = n.begin() + static_cast<std::ptrdiff_t>(std::min(n.size(), k + 5));
        const std::vector<long long> values(from, to);
        std::size_t last = 0;
        XColor color;
        if (!extendedColor(values, last, color)) return false;
        (isFore ? foreExact_ : backExact_) = color;
        k += last + 1;
        return true;
    }

    // Select graphic rendition: each number in order. An extended colour (38 or 48) consumes the numbers
    // of its colour, hence the index handed on. Exact colours win until a reset or a code of the sixteen.
    void selectGraphics(const std::vector<int>& n) {
        if (n.empty()) {
            reset();
            return;
        }
        for (std::size_t k = 0; k < n.size(); ++k) {
            const int v = n[k];
            if (v == -1 || v == 0) {
                reset();
            } else if (v == 1) {
                bold_ = true;
            } else if (v == 22) {
                bold_ = false;
            } else if (v == 5) {
                blink_ = true;
                if (!ice_) ignore("5");
            } else if (v == 25) {
                blink_ = false;
            } else if ((v == 38 || v == 48) && extendedColorAt(n, k, v == 38)) {
                continue;
            } else if (v >= 30 && v <= 37) {
                fore_ = v - 30;
                foreHigh_ = false;
                foreExact_.reset();
            } else if (v >= 90 && v <= 97) {
                fore_ = v - 90;
                foreHigh_ = true;
                foreExact_.reset();
            } else if (v == 39 || v == 38) {  // a 38 without a colour after it: the default
                fore_ = kDefaultFore;
                foreHigh_ = false;
                foreExact_.reset();
                if (v == 38) ignore("38");
            } else if (v >= 40 && v <= 47) {
                back_ = v - 40;
                backHigh_ = false;
                backExact_.reset();
            } else if (v >= 100 && v <= 107) {
                back_ = v - 100;
                backHigh_ = true;
                backExact_.reset();
            } else if (v == 49 || v == 48) {
                back_ = kDefaultBack;
                backHigh_ = false;
                backExact_.reset();
                if (v == 48) ignore("48");
            } else {
                ignore(v == -2 ? std::string("?") : std::to_string(v));
            }
        }
    }

    const std::string& fileName_;
    const AnsiImportOptions& options_;
    std::int32_t width_;
    bool ice_;                                      // SGR 5 selects the bright background
    std::vector<std::vector<CellImageCell>> rows_;  // a row is empty until something is written into it
    std::int32_t x_ = 0;                            // the cursor, 0..width_ - 1
    std::int32_t y_ = 0;                            // 0..kMaxAnsiRows - 1
    std::int32_t savedX_ = 0;
    std::int32_t savedY_ = 0;
    std::int32_t writtenRows_ = 0;  // one past the lowest row a glyph was written into
    std::int32_t reachedRows_ = 0;  // the lowest row a line end or a wrap moved the cursor to
    int fore_ = kDefaultFore;
    int back_ = kDefaultBack;
    bool bold_ = false;         // SGR 1: the bright foreground
    bool blink_ = false;        // SGR 5: blinking, or with iCE colours the bright background
    bool foreHigh_ = false;     // SGR 90-97
    bool backHigh_ = false;     // SGR 100-107
    std::optional<XColor> foreExact_;  // SGR 38;5;n or 38;2;r;g;b, ESC [ 1;r;g;b t
    std::optional<XColor> backExact_;  // SGR 48;5;n or 48;2;r;g;b, ESC [ 0;r;g;b t
    long long lineNumber_ = 0;  // line feeds passed
    std::size_t lineStart_ = 0;
    bool incompleteReported_ = false;
    long long ignored_ = 0;
    std::vector<std::string> ignoredNames_;
};

const std::string kCsi = "\x1b[";

}  // namespace

int standardAnsiIndex(const XColor& color) {
    for (std::size_t i = 0; i < 8; ++i) {
        if (kAnsiNormalColors[i] == color) return static_cast<int>(i);
        if (kAnsiBrightColors[i] == color) return static_cast<int>(i) + 8;
    }
    return -1;
}

int nearestAnsiIndex(const XColor& color) {
    int best = 0;
    long long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const XColor& c = i < 8 ? kAnsiNormalColors[static_cast<std::size_t>(i)]
                                : kAnsiBrightColors[static_cast<std::size_t>(i - 8)];
        const long long dr = color.r - c.r;
        const long long dg = color.g - c.g;
        const long long db = color.b - c.b;
        const long long distance = 3 * dr * dr + 4 * dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

std::int32_t sauceWidth(const SauceRecord& sauce) {
    const bool text = sauce.dataType == kSauceDataCharacter &&
                      (sauce.fileType == kSauceFileAnsi || sauce.fileType == kSauceFileAscii);
    if (!text || sauce.tInfo[0] == 0) return 0;
    return sauce.tInfo[0];
}

AnsiParse parseAnsi(std::string_view bytes, const std::string& fileName, int glyphCount, AnsiImport& out) {
    AnsiImportOptions options;
    options.glyphCount = glyphCount;
    return parseAnsi(bytes, fileName, options, out);
}

AnsiParse parseAnsi(std::string_view bytes, const std::string& fileName, const AnsiImportOptions& options,
                    AnsiImport& out) {
    if (bytes.size() > kMaxAnsiBytes) {
        VOK::log().error("File too large to import: " + fileName + " (" + std::to_string(bytes.size()) +
                             " bytes, at most " + std::to_string(kMaxAnsiBytes) + ")",
                         kAnsiImportContext);
        return AnsiParse::TooLarge;
    }
    std::optional<SauceParse> sauce = parseSauce(bytes);
    std::int32_t width = kAnsiWidth;
    bool ice = options.iceColors;
    if (sauce) {
        bytes = bytes.substr(0, sauce->contentLength);
        const std::int32_t declared = sauceWidth(sauce->record);
        if (declared > kMaxImageSide) {
            VOK::log().error("Image wider than " + std::to_string(kMaxImageSide) + " cells, ignoring: " +
                                 fileName + " (" + std::to_string(declared) + " in its SAUCE record)",
                             kAnsiImportContext);
            return AnsiParse::TooLarge;
        }
        if (declared > 0) width = declared;
        ice = ice || sauce->record.iceColors();
    }
    AnsiParser parser(fileName, options, width, ice);
    const AnsiParse result = parser.run(bytes, out);
    if (result == AnsiParse::Imported) {
        if (sauce) {
            out.sauce = std::move(sauce->record);
        } else {
            out.sauce.reset();
        }
    }
    return result;
}

std::string encodeAnsi(const CellImage& image, const AnsiExportSettings& settings) {
    std::string out = kCsi + "s" + kCsi + "0m" + kCsi + "=3h";
    const std::int32_t width = image.width;
    // A code and whether it is the bright version; a bright background is written as the normal code
    // with blink (SGR 5), which the SAUCE iCE flag turns into the bright background.
    struct Code {
        int value = 0;
        bool bright = false;
    };
    // The sixteen colours the import reads are always their own codes, whatever the palette holds,
    // so an imported picture is written back exactly; the palette answers for every other colour.
    const auto code = [&settings](const XColor& color, bool fore, const XPoint& cell) {
        Code c;
        const int standard = standardAnsiIndex(color);
        if (standard >= 0) {
            c.value = (fore ? 30 : 40) + standard % 8;
            c.bright = standard >= 8;
            return c;
        }
        c.value = fore ? 37 : 47;
        c.bright = settings.ansiCode ? settings.ansiCode(color, fore, c.value, cell) : true;
        return c;
    };
    const Code blackBack = code(colorBlack, false, XPoint(-1, -1));
    const auto isBlackBack = [&blackBack](const Code& c) {
        return c.value == blackBack.value && c.bright == blackBack.bright;
    };
    const auto blank = [&](std::int32_t x, std::int32_t y) {
        const CellImageCell& c = image.at(x, y);
        return c.glyph == 32 && isBlackBack(code(c.back, false, XPoint(x, y)));
    };

    bool bright = false;
    bool blink = false;
    bool usedBlink = false;
    int fore = 0;
    int back = 0;
    bool previousFull = false;  // the row above ended in its last column, without a line break
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::int32_t last = width - 1;
        while (last >= 0 && blank(last, y)) --last;
        // After a full row a line break alone would end that row for readers that keep the cursor in the
        // last column; one blank cell first makes every reader see a blank row there: a cursor move, or
        // without those the row's first cell written as it is.
        // One cell wide, the cursor move would itself wrap: the blank cell is written there too.
        if (last < 0 && previousFull && (settings.noCursorShift || width == 1)) last = 0;
        if (last < 0) {
            if (previousFull) out += kCsi + "1C";
            out += "\r\n";
            previousFull = false;
            continue;
        }
        // A full row ends without a line break at every width: the readers wrap after the last column
        // of the declared width, and a line break there would add a blank row.
        const std::int32_t mark = last == width - 1 ? -1 : last;
        previousFull = mark < 0;
        for (std::int32_t x = 0; x < width;) {
            const CellImageCell& c = image.at(x, y);
            const Code cellFore = code(c.fore, true, XPoint(x, y));
            const Code cellBack = code(c.back, false, XPoint(x, y));
            if (!settings.noCursorShift && c.glyph == 32 && isBlackBack(cellBack)) {
                std::int32_t n = 1;
                while (x + n < width && blank(x + n, y)) ++n;
                if (n >= 6) {
                    out += kCsi + std::to_string(n) + "C";
                    x += n;
                    continue;
                }
            }
            if (cellFore.bright != bright || cellBack.bright != blink || cellFore.value != fore ||
                cellBack.value != back) {
                std::string list;
                const auto add = [&list](const std::string& item) {
                    if (!list.empty()) list += ';';
                    list += item;
                };
                bool reset = false;
                // Bright and blink are switched off only by a reset.
                if ((bright && !cellFore.bright) || (blink && !cellBack.bright)) {
                    add("0");
                    reset = true;
                    bright = false;
                    blink = false;
                }
                if (cellFore.bright && !bright) {
                    add("1");
                    bright = true;
                }
                if (cellBack.bright && !blink) {
                    add("5");
                    blink = true;
                    usedBlink = true;
                }
                // A reset leaves the terminal's default foreground, which is not black: after one the
                // foreground is always named again.
                if (cellFore.value != fore || reset) {
                    add(std::to_string(cellFore.value));
                    fore = cellFore.value;
                }
                if (cellBack.value != back || (reset && cellBack.value != blackBack.value)) {
                    add(std::to_string(cellBack.value));
                    back = cellBack.value;
                }
                out += kCsi + list + "m";
            }
            const int byte = ((c.glyph % 256) + 256) % 256;
            if (byte == '\n') {
                out += "\r\n";
            } else {
                out += static_cast<char>(byte);
            }
            if (x == mark) {
                out += "\r\n";
                break;
            }
            ++x;
        }
    }
    // The record is what tells a reader a width other than 80 and the bright backgrounds.
    // A picture whose last bytes happen to read as a record gets a real one, which then hides them.
    if (!settings.sauce && width == kAnsiWidth && !usedBlink && !parseSauce(out)) return out;
    SauceRecord record = settings.sauce.value_or(SauceRecord());
    record.dataType = kSauceDataCharacter;
    record.fileType = kSauceFileAnsi;
    record.tInfo = {static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(std::min(image.height, 65535)), 0, 0};
    record.setIceColors(usedBlink || record.iceColors());
    return encodeSauce(out, record);
}

bool exportAns(const CellImage& image, const std::string& base, const AnsiExportSettings& settings,
               const ExportMessage& message) {
    if (image.width < 1 || image.width > kMaxImageSide) {
        if (message) message("Image width must be 1 to " + std::to_string(kMaxImageSide) + " to export .ans");
        return false;
    }
    return writeExportFile(base + ".ans", encodeAnsi(image, settings), kAnsiExportContext, message);
}
