// Text data: the line reader and splitters shared by every hand-editable data file (configuration,
// skins, font configuration and companions, palettes), plus the small string, number and geometry
// helpers the rest of the program calls.
// Ownership: free functions without state; they work on byte strings (one byte per character, no
// encoding conversion) and on any std::istream (virtual file system or standard library).
// Errors: nothing here logs; readLine reports the end of data or a read error by returning false,
// the hex parsers and replaceExtension return false, and every other routine accepts any input.
// Threading: any thread.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/XPoint.h"

// ---- Reading and splitting lines ----

// Reads the next line without its "\n"; a trailing "\r" is dropped, so "\r\n" files read like "\n"
// files. A last line without a line end is still returned. False once nothing more can be read.
bool readLine(std::istream& in, std::string& line);

// Removes "//" to the end of the line (also inside quotes), then trailing blanks, then every
// "/*" ... "*/" pair on the line. An unclosed "/*" is left in place: comments never span lines.
void stripComments(std::string& line);

// The data-file splitter: comments, tabs as blanks, backslash-n as a line break inside a value,
// double quotes with backslash-quote escapes. values is replaced by the line's values; an empty
// list means the line carries nothing.
void breakLine(const std::string& line, std::vector<std::string>& values);

// breakLine without the backslash-n and backslash-quote escapes (the font configuration's syntax).
void breakLinePlain(const std::string& line, std::vector<std::string>& values);

// Splits at runs of separator outside quote characters; quotes are not kept and may open or close
// inside a value; an unclosed quote runs to the end. With escapes, a quote preceded by a backslash
// is a literal quote and the backslash is dropped. values is replaced by the result.
void splitQuoted(const std::string& text, char separator, char quote, std::vector<std::string>& values,
                 bool escapes);

// The maximal runs of characters other than separator, in order; never an empty piece. No quoting.
// values is replaced by the result.
void splitOn(const std::string& text, char separator, std::vector<std::string>& values);

// ---- Conversions ----

std::string toText(long long n);
// Always signed: "+0", "+12", "-12".
std::string toSignedText(long long n);

// Read a number from the start of the text: leading white space, an optional sign, digits (floats
// also a decimal point and an exponent); reading stops at the first character that cannot continue
// the number. A text that does not begin with a number gives 0; numbers beyond the type's range
// give its nearest limit (toUnsigned gives 0 for negatives).
int toInt(const std::string& text);
unsigned toUnsigned(const std::string& text);
float toFloat(const std::string& text);

// The character's code minus the code of "0", unchecked.
constexpr int digitValue(char ch) { return ch - '0'; }

// "#" and six upper-case hexadecimal digits of the low 24 bits of n, most significant first.
std::string toHexColor(std::uint32_t n);
std::string toHexColor(int r, int g, int b);

// Hexadecimal digits of either case accumulated modulo 256; false for any other character (byte
// then holds no meaningful value). An empty text gives true and 0.
bool parseHexByte(const std::string& text, std::uint8_t& byte);
// Exactly six hexadecimal digits, red, green, blue pairs, no "#".
bool parseHexColor(const std::string& text, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// "(x,y)".
std::string pointText(long long x, long long y);
// ch inserted at the front until the text is width long; longer texts unchanged.
std::string padLeft(const std::string& text, std::size_t width, char ch);
// ASCII letters only.
std::string toUpper(const std::string& text);
// Longer texts are cut to length characters, the last three of them becoming "..."; length is
// taken as at least 3.
std::string truncateWithDots(const std::string& text, std::size_t length);
std::string trimTrailing(const std::string& text, char ch);
std::string replaceChar(const std::string& text, char from, char to);
// Every occurrence replaced left to right; the inserted text is not scanned again, so a
// replacement that contains what cannot loop. An empty what changes nothing.
std::string replaceAll(const std::string& text, const std::string& what, const std::string& with);
// Replaces everything from the last "." of the file name (ext carries its own "."). Dots in folder
// names do not count, so the result always stays in the path's folder. False and no change when the
// file name has no ".".
bool replaceExtension(std::string& path, const std::string& ext);

constexpr bool isOdd(long long n) { return n % 2 != 0; }
// Nearest integer, exact halves away from zero; NaN gives 0, values beyond int give its limits.
int nearestInt(double x);

// ---- Geometry ----

// Appends every cell of the straight line from..to, both ends included, start first (integer
// stepping; exact diagonals step both axes every cell).
void lineCells(const XPoint& from, const XPoint& to, std::vector<XPoint>& points);
