#include "app/io/AnsiFormat.h"

#include <optional>
#include <string_view>
#include <vector>

#include "app/io/AnsiDialects.h"
#include "app/io/SourceFile.h"
#include "engine/JLog.h"
#include "engine/TextData.h"

const std::array<XColor, 8> kAnsiNormalColors{XColor(0, 0, 0),     XColor(170, 0, 0),   XColor(0, 170, 0),
                                              XColor(170, 85, 0),  XColor(0, 0, 170),   XColor(170, 0, 170),
                                              XColor(0, 170, 170), XColor(170, 170, 170)};
const std::array<XColor, 8> kAnsiBrightColors{XColor(85, 85, 85),   XColor(255, 85, 85),  XColor(85, 255, 85),
                                              XColor(255, 255, 85), XColor(85, 85, 255),  XColor(255, 85, 255),
                                              XColor(85, 255, 255), XColor(255, 255, 255)};

namespace {

constexpr char kEsc = 27;
constexpr unsigned char kSub = 26;
constexpr int kDefaultFore = 7;
constexpr int kDefaultBack = 0;
// Messages logged for one file; a hostile file could otherwise repeat one bad sequence millions of
// times, and the log keeps every message in memory.
constexpr int kMaxFileMessages = 50;
const std::string_view kCommandLetters = "ABCDEFHJKRfhlmstu";

const CellImageCell kBlankCell{32, colorBlack, colorBlack};

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

class AnsiParser {
public:
    AnsiParser(const std::string& fileName, int glyphCount) : fileName_(fileName), glyphCount_(glyphCount) {
        rows_.emplace_back();
    }

    AnsiParse run(std::string_view bytes, AnsiImport& out) {
        std::size_t pos = 0;
        std::string_view line;
        while (nextLine(bytes, pos, line)) {
            ++lineNumber_;
            const LineEnd ended = readLine(line);
            if (ended == LineEnd::Animated) return AnsiParse::Animated;
            if (ended == LineEnd::TooLarge) return AnsiParse::TooLarge;
            if (ended == LineEnd::Sub) break;
            while (current().size() < static_cast<std::size_t>(kAnsiWidth)) current().push_back(kBlankCell);
        }
        if (suppressed_ > 0) {
            VOK::log().warning(std::to_string(suppressed_) + " more messages for " + fileName_ + " not logged",
                               kAnsiImportContext);
        }
        if (rows_.empty() || rows_.front().empty()) {
            VOK::log().error("File empty, ignoring", kAnsiImportContext);
            return AnsiParse::Empty;
        }
        CellImage image(kAnsiWidth, static_cast<std::int32_t>(rows_.size()), kBlankCell);
        bool outOfRange = false;
        for (std::size_t y = 0; y < rows_.size(); ++y) {
            const std::vector<CellImageCell>& row = rows_[y];
            for (std::size_t x = 0; x < row.size() && x < static_cast<std::size_t>(kAnsiWidth); ++x) {
                CellImageCell cell = row[x];
                if (cell.glyph > glyphCount_ - 1) {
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
    enum class LineEnd { Done, Sub, Animated, TooLarge };

    std::vector<CellImageCell>& current() { return rows_.back(); }

    bool newRow() {
        if (rows_.size() >= static_cast<std::size_t>(kMaxAnsiRows)) {
            VOK::log().error("Image taller than " + std::to_string(kMaxAnsiRows) + " rows, ignoring: " +
                                 fileName_ + " (line " + std::to_string(lineNumber_) + ")",
                             kAnsiImportContext);
            return false;
        }
        rows_.emplace_back();
        rows_.back().reserve(static_cast<std::size_t>(kAnsiWidth));
        return true;
    }

    bool countMessage() {
        if (messages_ < kMaxFileMessages) {
            ++messages_;
            return true;
        }
        ++suppressed_;
        return false;
    }
    void warn(const std::string& text) {
        if (countMessage()) VOK::log().warning(text, kAnsiImportContext);
    }
    void fail(const std::string& text) {
        if (countMessage()) VOK::log().error(text, kAnsiImportContext);
    }

    LineEnd readLine(std::string_view line) {
        if (line.empty()) {
            if (!current().empty() && !newRow()) return LineEnd::TooLarge;
            return LineEnd::Done;
        }
        for (std::size_t i = 0; i < line.size();) {
            if (current().size() >= static_cast<std::size_t>(kAnsiWidth) && !newRow()) return LineEnd::TooLarge;
            if (line[i] == kEsc) {
                std::size_t p = i + 1;
                while (p < line.size() && kCommandLetters.find(line[p]) == std::string_view::npos) ++p;
                if (p >= line.size()) {
                    fail("Incomplete command at line " + std::to_string(lineNumber_) + " character " +
                         std::to_string(i));
                    return LineEnd::Done;
                }
                const std::string_view parameters = p > i + 2 ? line.substr(i + 2, p - (i + 2)) : std::string_view();
                std::size_t end = p;
                switch (line[p]) {
                    case 'A':
                        end = cursorUp(line, p);
                        break;
                    case 'C':
                        cursorForward(parameters);
                        break;
                    case 'H':
                    case 'J':
                        VOK::log().warning("Suspected animated .ans file, aborting", kAnsiImportContext);
                        return LineEnd::Animated;
                    case 'm':
                        selectColors(parameters);
                        break;
                    case 't':
                        pcColor(parameters);
                        break;
                    default:
                        break;
                }
                i = end + 1;
                continue;
            }
            const auto b = static_cast<unsigned char>(line[i]);
            if (b == kSub) {
                rows_.pop_back();
                return LineEnd::Sub;
            }
            current().push_back(CellImageCell{b, foreColor(), backColor()});
            ++i;
        }
        return LineEnd::Done;
    }

    // The editors' way of writing the last column without a wrap: cursor up, then 79 right, on the
    // empty row the wrap began. The cell before it is taken back so the next byte lands in column 80.
    std::size_t cursorUp(std::string_view line, std::size_t p) {
        const bool pattern = p + 5 < line.size() && line[p + 1] == kEsc && line[p + 3] == '7' &&
                             line[p + 4] == '9' && line[p + 5] == 'C';
        if (!pattern || !current().empty() || rows_.size() < 2) return p;
        rows_.pop_back();
        if (!current().empty()) current().pop_back();
        return p + 5;
    }

    // A terminal's cursor stops at the last column, so the bytes after a long move still show there.
    void cursorForward(std::string_view parameters) {
        long long n = toInt(std::string(parameters.substr(0, 16)));
        if (n < 1) n = 1;  // no number (or 0) moves one cell
        const auto last = static_cast<long long>(kAnsiWidth - 1);
        const long long target = std::min(static_cast<long long>(current().size()) + n, last);
        while (static_cast<long long>(current().size()) < target) current().push_back(kBlankCell);
    }

    void reset() {
        fore_ = kDefaultFore;
        back_ = kDefaultBack;
        bright_ = false;
        foreExact_.reset();
        backExact_.reset();
    }

    // An exact colour (the 256 and 24-bit dialects) wins over the indices until a code of the sixteen
    // colours or a reset replaces it; bright does not change it.
    XColor foreColor() const {
        if (foreExact_) return *foreExact_;
        return bright_ ? kAnsiBrightColors[static_cast<std::size_t>(fore_)]
                       : kAnsiNormalColors[static_cast<std::size_t>(fore_)];
    }
    XColor backColor() const {
        return backExact_ ? *backExact_ : kAnsiNormalColors[static_cast<std::size_t>(back_)];
    }

    static std::vector<std::string_view> pieces(std::string_view parameters) {
        std::vector<std::string_view> out;
        std::size_t start = 0;
        while (start <= parameters.size()) {
            std::size_t stop = parameters.find(';', start);
            if (stop == std::string_view::npos) stop = parameters.size();
            if (stop > start) out.push_back(parameters.substr(start, stop - start));
            start = stop + 1;
        }
        return out;
    }

    static long long pieceValue(std::string_view piece) {
        return allDigits(piece) ? toInt(std::string(piece.substr(0, 16))) : -1;
    }

    void selectColors(std::string_view parameters) {
        if (parameters.empty() || parameters == "0" || parameters == "0;40;30") {
            reset();
            return;
        }
        const std::vector<std::string_view> list = pieces(parameters);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const long long v = pieceValue(list[i]);
            if ((v == 38 || v == 48) && extendedColorAt(list, i, v == 38)) continue;
            applyColor(list[i]);
        }
    }

    // 38 or 48 at list[at] followed by "5;n" or "2;r;g;b": the exact colour is set and `at` moves to
    // its last piece. Anything else is left to applyColor, as a colour code of its own.
    bool extendedColorAt(const std::vector<std::string_view>& list, std::size_t& at, bool isFore) {
        std::vector<long long> values;
        for (std::size_t k = at + 1; k < list.size() && k <= at + 4; ++k) values.push_back(pieceValue(list[k]));
        std::size_t last = 0;
        XColor color;
        if (!extendedColor(values, last, color)) return false;
        (isFore ? foreExact_ : backExact_) = color;
        at += last + 1;
        return true;
    }

    // The PC editors' 24-bit form, ESC [ 0;r;g;b t (back) and ESC [ 1;r;g;b t (fore); a "t" sequence
    // of any other form changes nothing.
    void pcColor(std::string_view parameters) {
        std::vector<long long> values;
        for (std::string_view piece : pieces(parameters)) values.push_back(pieceValue(piece));
        bool isFore = false;
        XColor color;
        if (pcTrueColor(values, isFore, color)) (isFore ? foreExact_ : backExact_) = color;
    }

    void applyColor(std::string_view piece) {
        const int v = allDigits(piece) ? toInt(std::string(piece.substr(0, 16))) : -1;
        if (v == 0) {
            reset();
        } else if (v == 1) {
            bright_ = true;
        } else if (v == 39 || v == 38) {  // a 38 without a colour after it: the default
            fore_ = kDefaultFore;
            foreExact_.reset();
        } else if (v == 49 || v == 48) {
            back_ = kDefaultBack;
            backExact_.reset();
        } else if (v >= 30 && v <= 37) {
            fore_ = v - 30;
            foreExact_.reset();
        } else if (v >= 40 && v <= 47) {
            back_ = v - 40;
            backExact_.reset();
        } else if (v >= 2 && v <= 9) {
            warn("Unsupported command value: " + std::string(piece.substr(0, 64)));
        } else {
            fail("Unrecognized command value: " + std::string(piece.substr(0, 64)));
        }
    }

    const std::string& fileName_;
    int glyphCount_;
    std::vector<std::vector<CellImageCell>> rows_;  // the last one is the current row
    int fore_ = kDefaultFore;
    int back_ = kDefaultBack;
    bool bright_ = false;
    std::optional<XColor> foreExact_;
    std::optional<XColor> backExact_;
    long long lineNumber_ = 0;
    int messages_ = 0;
    long long suppressed_ = 0;
};

const std::string kCsi = "\x1b[";

}  // namespace

AnsiParse parseAnsi(std::string_view bytes, const std::string& fileName, int glyphCount, AnsiImport& out) {
    if (bytes.size() > kMaxAnsiBytes) {
        VOK::log().error("File too large to import: " + fileName + " (" + std::to_string(bytes.size()) +
                             " bytes, at most " + std::to_string(kMaxAnsiBytes) + ")",
                         kAnsiImportContext);
        return AnsiParse::TooLarge;
    }
    AnsiParser parser(fileName, glyphCount);
    return parser.run(bytes, out);
}

std::string encodeAnsi(const CellImage& image, const AnsiExportSettings& settings) {
    std::string out = kCsi + "s" + kCsi + "0m" + kCsi + "=3h";
    const auto code = [&settings](const XColor& color, bool fore, const XPoint& cell, int& value) {
        value = fore ? 37 : 47;
        return settings.ansiCode ? settings.ansiCode(color, fore, value, cell) : true;
    };
    int blackBack = 47;
    code(colorBlack, false, XPoint(-1, -1), blackBack);
    const auto blank = [&](std::int32_t x, std::int32_t y) {
        const CellImageCell& c = image.at(x, y);
        if (c.glyph != 32) return false;
        int back = 0;
        code(c.back, false, XPoint(x, y), back);
        return back == blackBack;
    };

    bool bright = false;
    int fore = 0;
    int back = 0;
    bool previousFull = false;  // the row above ended in its last column, without a line break
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::int32_t last = kAnsiWidth - 1;
        while (last >= 0 && blank(last, y)) --last;
        // After a full row a line break alone would end that row for readers that keep the cursor in the
        // last column; one blank cell first makes every reader see a blank row there: a cursor move, or
        // without those the row's first cell written as it is.
        if (last < 0 && previousFull && settings.noCursorShift) last = 0;
        if (last < 0) {
            if (previousFull) out += kCsi + "1C";
            out += "\r\n";
            previousFull = false;
            continue;
        }
        const std::int32_t mark = last == kAnsiWidth - 1 ? -1 : last;
        previousFull = mark < 0;
        for (std::int32_t x = 0; x < kAnsiWidth;) {
            const CellImageCell& c = image.at(x, y);
            int cellFore = 0;
            int cellBack = 0;
            const bool cellBright = code(c.fore, true, XPoint(x, y), cellFore);
            code(c.back, false, XPoint(x, y), cellBack);
            if (!settings.noCursorShift && c.glyph == 32 && cellBack == blackBack) {
                std::int32_t n = 1;
                while (x + n < kAnsiWidth && blank(x + n, y)) ++n;
                if (n >= 6) {
                    out += kCsi + std::to_string(n) + "C";
                    x += n;
                    continue;
                }
            }
            if (cellBright != bright || cellFore != fore || cellBack != back) {
                std::string list;
                const auto add = [&list](const std::string& item) {
                    if (!list.empty()) list += ';';
                    list += item;
                };
                bool reset = false;
                if (cellBright != bright) {
                    add(cellBright ? "1" : "0");
                    reset = !cellBright;
                    bright = cellBright;
                }
                // A reset leaves the terminal's default foreground, which is not black: after one the
                // foreground is always named again.
                if (cellFore != fore || reset) {
                    add(std::to_string(cellFore));
                    fore = cellFore;
                }
                if (cellBack != back || (reset && cellBack != blackBack)) {
                    add(std::to_string(cellBack));
                    back = cellBack;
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
    return out;
}

bool exportAns(const CellImage& image, const std::string& base, const AnsiExportSettings& settings,
               const ExportMessage& message) {
    if (image.width != kAnsiWidth) {
        if (message) message("Image width must be 80 to export .ans");
        return false;
    }
    return writeExportFile(base + ".ans", encodeAnsi(image, settings), kAnsiExportContext, message);
}
