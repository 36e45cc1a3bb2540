// ConvertFormat: the file formats of the command-line converter, by name (--to), by the suffix of an
// output file (-o) and by the extension or the first bytes of an input. Output names follow the
// editor's exports: NAME.txt, NAME-BBCode.txt, NAME-CDDA.txt and so on.
// Errors: none; an unknown name or suffix gives no format. Threading: pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ConvertFormat { Vl, Png, Xpm, Txt, Csv, Xml, BBCode, Cdda, Ans, XBin, Bin };

// The name used by --to and in messages ("vl", "png", ..., "bbcode", "json").
const char* formatName(ConvertFormat format);
// The suffix an output of the format gets after the input's base name.
const char* outputSuffix(ConvertFormat format);
// Every format the converter writes, in the order the help lists them.
const std::vector<ConvertFormat>& outputFormats();

// A --to value, in any letter case; "cdda" names the game JSON as well.
std::optional<ConvertFormat> formatNamed(std::string_view name);
// The format an output file name asks for: "-BBCode.txt", "-CDDA.txt" and ".json" before the plain
// extensions, in any letter case.
std::optional<ConvertFormat> outputFormatOfFile(std::string_view path);
// The format of an input file by its extension; only formats the converter reads.
std::optional<ConvertFormat> inputFormatOfFile(std::string_view path);
// The format of input bytes without a name (standard input): a gzip stream is an image, a PNG signature a
// glyph sheet, an XBin header an XBin picture, bytes with an escape character ANSI art, anything else
// plain text (BIN cells carry no mark of their own).
std::optional<ConvertFormat> inputFormatOfBytes(std::string_view bytes);
