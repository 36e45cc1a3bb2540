/*
 * Decides which image names are acceptable, finds a name for a copy, tests that a path stays below
 * a folder and orders names for the list. The functions work on the text alone and keep no state;
 * whether a name is in use is answered by the caller's callback.
 */
#include "app/browser/LibraryNames.h"

#include <cctype>
#include <cstddef>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to a run of decimal digits without leading zeros ("0" stays a single digit).
std::string increment(std::string digits) {
    // The carry runs from the last digit: "199" becomes "200", while "99" runs out of digits and
    // becomes "100".
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

}  // namespace

std::optional<std::string> imageNameRefusal(const std::string& name) {
    if (name.empty()) return std::string("Image name is empty, change or cancel");
    bool onlyDots = true;
    for (char c : name) {
        if (c == '/' || c == '\\') return std::string("Image name can't contain / or \\, change or cancel");
        // Without the cast, bytes from 128 up could be negative and count as control characters,
        // which would refuse UTF-8 names.
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            return std::string("Image name can't contain control characters, change or cancel");
        }
        if (c != '.') onlyDots = false;
    }
    if (onlyDots) return std::string("Image name can't be only dots, change or cancel");
    if (name == kUnnamedImage) return std::string("Image name unnamed is reserved, change or cancel");
    return std::nullopt;
}

std::string duplicateName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    const bool endsInDigit = !name.empty() && isDigit(name.back());
    if (!endsInDigit && !taken(name + "2")) return name + "2";
    const std::string source = endsInDigit ? name : name + "2";
    std::size_t runStart = source.size();
    while (runStart > 0 && isDigit(source[runStart - 1])) --runStart;
    const std::string prefix = source.substr(0, runStart);
    std::string number = source.substr(runStart);
    const std::size_t firstSignificant = number.find_first_not_of('0');
    // A run of zeros keeps one digit for increment() to work on, so "a00" leads to "a1".
    number = firstSignificant == std::string::npos ? "0" : number.substr(firstSignificant);
    do {
        number = increment(number);
    } while (taken(prefix + number));
    return prefix + number;
}

bool isInsideFolder(const std::string& path, const std::string& root) {
    // The length test comes first so that path[root.size()] exists and at least one character
    // follows the slash.
    if (root.empty() || path.size() <= root.size() + 1) return false;
    if (path.compare(0, root.size(), root) != 0 || path[root.size()] != '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Whole segments are compared, so "a..b" passes. The root's own segments are tested too.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool lessWithoutCase(const std::string& a, const std::string& b) {
    const auto lowered = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    const int order = lowered(a).compare(lowered(b));
    // The byte comparison settles ties: "Apple" comes before "apple".
    return order != 0 ? order < 0 : a < b;
}
