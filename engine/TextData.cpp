/*
 * Turns lines of text into values, and values into numbers, colours and back. breakLine and
 * breakLinePlain copy the line and pass it to splitDataLine, which strips comments, normalises
 * blanks and hands the rest to splitQuoted. The integer readers share readIntPrefix and apply
 * their own limits to its saturated result, while toFloat isolates the number's characters before
 * parsing. lineCells reduces a line in any direction to one stepping loop. No state is kept
 * between calls.
 */
#include "engine/TextData.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool isSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

int hexDigitValue(char ch) {
    if (isDigit(ch)) return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The integer both toInt and toUnsigned read: its sign and its magnitude, saturated far beyond what
// either caller can hold so that the callers' own limits decide.
struct IntPrefix {
    bool negative = false;
    unsigned long long magnitude = 0;
};

// Skips white space, takes at most one sign, then digits: " -12px" gives negative with magnitude
// 12. Without digits the magnitude stays 0, which is how callers come to return 0 for text that is
// no number.
IntPrefix readIntPrefix(const std::string& text) {
    IntPrefix result;
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        result.negative = text[i] == '-';
        ++i;
    }
    constexpr unsigned long long kCap = 1ULL << 40;  // far beyond 32 bits, so saturation is exact
    for (; i < text.size() && isDigit(text[i]); ++i) {
        result.magnitude = result.magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        // Capping at each digit keeps the next step, at most 10 times 2^40 plus 9, well inside 64
        // bits however long the digit string is.
        if (result.magnitude > kCap) result.magnitude = kCap;
    }
    return result;
}

// Roughly the decimal exponent of a plain unsigned number text ("123.4e5" gives 8, "0.001" gives -2):
// only its sign is needed, to tell a number too large for double from one too small.
long long decimalMagnitude(const std::string& number) {
    std::size_t e = number.find_first_of("eE");
    std::string mantissa = number.substr(0, e);
    std::size_t point = mantissa.find('.');
    std::string whole = mantissa.substr(0, point);
    std::size_t firstNonZero = whole.find_first_not_of('0');
    long long magnitude = 0;
    if (firstNonZero != std::string::npos) {
        magnitude = static_cast<long long>(whole.size() - firstNonZero);
    } else if (point != std::string::npos) {
        // Counts the zeros right after the point: in "0.001" point is 1 and lead is 4, so the
        // magnitude is -(4 - 1 - 1) = -2.
        std::size_t lead = mantissa.find_first_not_of('0', point + 1);
        if (lead == std::string::npos) return 0;  // all zeros: tiny
        magnitude = -static_cast<long long>(lead - point - 1);
    }
    if (e != std::string::npos) {
        IntPrefix exponent = readIntPrefix(number.substr(e + 1));
        long long value = static_cast<long long>(exponent.magnitude);
        magnitude += exponent.negative ? -value : value;
    }
    return magnitude;
}

// Splits a data line once its comments are gone: shared tail of breakLine and breakLinePlain.
void splitDataLine(std::string& line, bool escapes, std::vector<std::string>& values) {
    // Cleared before the early returns, so an empty or blank line leaves an empty list and not the
    // values of the line before.
    values.clear();
    if (line.empty()) return;
    stripComments(line);
    for (char& ch : line)
        if (ch == '\t') ch = ' ';
    // Done before splitting, yet the inserted line break never divides a value, because only a
    // blank separates here.
    if (escapes) line = replaceAll(line, "\\n", "\n");
    if (line.find_first_not_of(' ') == std::string::npos) return;
    splitQuoted(line, ' ', '"', values, escapes);
}

// Walks the major axis one cell at a time and moves the minor axis whenever the error term has
// gathered half a cell; shallow and steep lines differ only in which axis is major.
void stepLine(XPoint p, std::int32_t XPoint::*major, std::int32_t XPoint::*minor, long long majorSpan,
              long long minorSpan, int majorStep, int minorStep, std::int32_t end,
              std::vector<XPoint>& points) {
    // Both spans arrive doubled, so halving majorSpan is exact. From (0,0) to (4,2) the spans are
    // 8 and 4 and d starts at 0, giving (0,0), (1,1), (2,1), (3,2), (4,2).
    long long d = minorSpan - majorSpan / 2;
    for (;;) {
        points.push_back(p);
        // Tested after the point is stored and before any step, so the end cell is included and a
        // line of one cell stops at once.
        if (p.*major == end) break;
        if (d >= 0) {
            p.*minor += minorStep;
            d -= majorSpan;
        }
        p.*major += majorStep;
        d += minorSpan;
    }
}

}  // namespace

bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void stripComments(std::string& line) {
    std::size_t slashes = line.find("//");
    if (slashes != std::string::npos) line.erase(slashes);
    std::size_t last = line.find_last_not_of(" \t");
    line.erase(last == std::string::npos ? 0 : last + 1);
    // Each pass removes one closed block; an unclosed "/*" ends the loop and stays in the text, which
    // is what the earlier steps left and keeps the reader moving.
    for (;;) {
        std::size_t open = line.find("/*");
        if (open == std::string::npos) break;
        std::size_t close = line.find("*/", open + 2);
        if (close == std::string::npos) break;
        line.erase(open, close + 2 - open);
    }
}

void breakLine(const std::string& line, std::vector<std::string>& values) {
    // The copy is taken before values is cleared, so line may even be an element of values.
    std::string work = line;
    splitDataLine(work, true, values);
}

void breakLinePlain(const std::string& line, std::vector<std::string>& values) {
    std::string work = line;
    splitDataLine(work, false, values);
}

// Scans once, toggling inside at each unescaped quote, so the text a "b c"  d gives three values:
// a, b c and d. A pair of quotes with nothing between them yields an empty value. Because values
// is cleared first, text must not be one of its elements.
void splitQuoted(const std::string& text, char separator, char quote, std::vector<std::string>& values,
                 bool escapes) {
    values.clear();
    std::size_t first = text.find_first_not_of(separator);
    if (first == std::string::npos) return;
    std::size_t last = text.find_last_not_of(separator);
    values.emplace_back();
    bool inside = false;
    for (std::size_t i = first; i <= last; ++i) {
        char ch = text[i];
        // Fetched anew for each character, since emplace_back may move the strings and leave an
        // older reference dangling.
        std::string& value = values.back();
        if (ch == quote) {
            if (escapes && i > 0 && text[i - 1] == '\\') {
                // The backslash was stored as an ordinary character one step earlier, so it is
                // taken back before the literal quote goes in.
                if (!value.empty() && value.back() == '\\') value.pop_back();
                value.push_back(quote);
            } else {
                inside = !inside;
            }
        } else if (ch == separator && !inside) {
            values.emplace_back();
            while (i + 1 <= last && text[i + 1] == separator) ++i;
        } else {
            value.push_back(ch);
        }
    }
}

// Each round skips separators, then takes everything up to the next one: ",a,,b," split at commas
// gives a and b. text must not be an element of values, which is cleared first.
void splitOn(const std::string& text, char separator, std::vector<std::string>& values) {
    values.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = text.find_first_not_of(separator, pos);
        if (start == std::string::npos) break;
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        values.push_back(text.substr(start, end - start));
        pos = end;
    }
}

std::string toText(long long n) { return std::to_string(n); }

std::string toSignedText(long long n) { return n < 0 ? std::to_string(n) : "+" + std::to_string(n); }

int toInt(const std::string& text) {
    IntPrefix p = readIntPrefix(text);
    if (p.negative) {
        // The magnitude of INT_MIN is one more than INT_MAX and does not fit an int, so that case
        // returns the constant instead of negating.
        unsigned long long limit = static_cast<unsigned long long>(INT_MAX) + 1;
        return p.magnitude >= limit ? INT_MIN : -static_cast<int>(p.magnitude);
    }
    return p.magnitude > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(p.magnitude);
}

unsigned toUnsigned(const std::string& text) {
    IntPrefix p = readIntPrefix(text);
    if (p.negative) return 0;
    return p.magnitude > UINT_MAX ? UINT_MAX : static_cast<unsigned>(p.magnitude);
}

// The sign is taken off first and applied last, because from_chars does not accept a leading plus
// and the range handling below then deals with magnitudes only.
float toFloat(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Take exactly the characters that continue the number, so "12px" or "3e" read as 12 and 3.
    std::size_t start = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++intDigits;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) ++j, ++fracDigits;
        // The point is consumed only when a digit stands on either side: "5." and ".5" are
        // numbers, a lone "." is not and returns 0.
        if (intDigits + fracDigits > 0) i = j;
    }
    if (intDigits + fracDigits == 0) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent counts only if a digit follows its optional sign; otherwise i stays before
        // the "e".
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    std::string number = text.substr(start, i - start);
    if (number[0] == '.') number.insert(0, "0");
    // Parsed in double so a float overflow can be clamped rather than cast (which is undefined).
    double value = 0.0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // from_chars reports overflow and underflow with the same code and leaves value untouched. The
    // magnitude separates them: "1e999" gives 1000 and becomes the largest double, clamped to
    // float below, while "1e-999" gives -998 and becomes 0.
    if (ec == std::errc::result_out_of_range) {
        value = decimalMagnitude(number) > 0 ? std::numeric_limits<double>::max() : 0.0;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) value = kMax;
    float result = static_cast<float>(value);
    return negative ? -result : result;
}

std::string toHexColor(std::uint32_t n) {
    // Exactly "#", six digits and the terminator; masking n to 24 bits keeps the text from growing
    // longer.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", static_cast<unsigned>(n & 0xFFFFFFu));
    return buffer;
}

std::string toHexColor(int r, int g, int b) {
    // Components must be 0 to 255. They are combined unmasked, so a g of 256 would set the lowest
    // bit of red.
    return toHexColor(static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
                      static_cast<std::uint32_t>(b));
}

bool parseHexByte(const std::string& text, std::uint8_t& byte) {
    unsigned value = 0;
    for (char ch : text) {
        int digit = hexDigitValue(ch);
        if (digit < 0) return false;
        // Keeps only the last two digits' worth: "1FF" runs through 1, 1F and ends as FF.
        value = (value * 16 + static_cast<unsigned>(digit)) & 0xFFu;
    }
    byte = static_cast<std::uint8_t>(value);
    return true;
}

bool parseHexColor(const std::string& text, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
    if (text.size() != 6) return false;
    // Pairs are stored as they are parsed, so a bad later pair returns false with the earlier
    // outputs already changed: "12zz56" sets r only.
    return parseHexByte(text.substr(0, 2), r) && parseHexByte(text.substr(2, 2), g) &&
           parseHexByte(text.substr(4, 2), b);
}

std::string pointText(long long x, long long y) { return "(" + toText(x) + "," + toText(y) + ")"; }

std::string padLeft(const std::string& text, std::size_t width, char ch) {
    if (text.size() >= width) return text;
    return std::string(width - text.size(), ch) + text;
}

std::string toUpper(const std::string& text) {
    std::string result = text;
    for (char& ch : result)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return result;
}

std::string truncateWithDots(const std::string& text, std::size_t length) {
    // Room for the dots must exist, or length - 3 would wrap around. With length 5, "abcdef"
    // becomes "ab...".
    if (length < 3) length = 3;
    if (text.size() <= length) return text;
    return text.substr(0, length - 3) + "...";
}

std::string trimTrailing(const std::string& text, char ch) {
    std::size_t last = text.find_last_not_of(ch);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string replaceChar(const std::string& text, char from, char to) {
    std::string result = text;
    for (char& ch : result)
        if (ch == from) ch = to;
    return result;
}

std::string replaceAll(const std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) return text;
    std::string result;
    std::size_t pos = 0;
    for (;;) {
        std::size_t found = text.find(what, pos);
        if (found == std::string::npos) break;
        result.append(text, pos, found - pos);
        result += with;
        // Continues after the match in the source text, so matches do not overlap: replacing "aa"
        // by "b" in "aaa" gives "ba".
        pos = found + what.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

bool replaceExtension(std::string& path, const std::string& ext) {
    std::size_t dot = path.rfind('.');
    std::size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "a.b/file" is refused and left unchanged.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    path.replace(dot, std::string::npos, ext);
    return true;
}

int nearestInt(double x) {
    // NaN fails every comparison below and would reach lround, whose result is then unspecified.
    // The limit tests likewise keep the rounded value within int.
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::lround(x));
}

void lineCells(const XPoint& from, const XPoint& to, std::vector<XPoint>& points) {
    // 64-bit error terms: doubled distances of far-apart 32-bit points would overflow int.
    const long long dx = static_cast<long long>(to.x) - from.x;
    const long long dy = static_cast<long long>(to.y) - from.y;
    const long long ax = 2 * (dx < 0 ? -dx : dx);
    const long long ay = 2 * (dy < 0 ? -dy : dy);
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    // The longer axis must be the major one, or cells would be skipped. Ties go to x, which covers
    // exact diagonals and also from equal to to, where the x end matches immediately.
    if (ax < ay)
        stepLine(from, &XPoint::y, &XPoint::x, ay, ax, sy, sx, to.y, points);
    else
        stepLine(from, &XPoint::x, &XPoint::y, ax, ay, sx, sy, to.x, points);
}
