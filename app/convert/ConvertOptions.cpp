/*
 * Turns the argument list into a ConvertOptions record in one pass, then checks the options
 * against each other. An argument is either an input or is split into a name and an optional
 * value; takesValue decides whether a missing value comes from the next argument, and a chain of
 * name tests stores it. The first problem ends the parse with its text in error, leaving the
 * options read so far in the record. format() relies on the final check having passed.
 */
#include "app/convert/ConvertOptions.h"

#include <charconv>

namespace {

constexpr int kMaxJobs = 1024;
constexpr int kMaxCellPixels = 256;  // per side of a --cell size

// Succeeds when the whole text is a number: "4x" stops before the end, "" and an overflowing
// number set an error code, and a leading "+" or space is refused. For "4x" the value is already
// overwritten when false comes back.
bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "8x16" splits at the first x into 8 and 16; "8x16x2" fails because "16x2" is not a whole number.
// A failure may leave w or h changed, so the caller must not go on with them.
bool parseCell(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return parseInt(text.substr(0, x), w) && parseInt(text.substr(x + 1), h) && w >= 1 && h >= 1 &&
           w <= kMaxCellPixels && h <= kMaxCellPixels;
}

// Options that take a value, by every spelling.
bool takesValue(const std::string& name) {
    // An option whose branch in the parser reads *value must be listed here, or it would
    // dereference an empty optional.
    return name == "--to" || name == "-o" || name == "--output" || name == "--cell" || name == "--font" ||
           name == "--data" || name == "--out-dir" || name == "-j" || name == "--jobs" || name == "--colors";
}

// Returns the first problem found, or "" for none; help and version need no inputs, so they pass
// at once.
std::string checkCombination(const ConvertOptions& o) {
    if (o.help || o.version) return "";
    if (o.inputs.empty()) return "no input files";
    if (!o.to && o.output.empty()) return "no output format: give --to FORMAT or -o FILE";
    if (!o.to && o.output == "-") return "writing to standard output needs --to FORMAT";
    // By now the output is neither empty nor "-", so it is a file name whose suffix must decide.
    if (!o.to && !outputFormatOfFile(o.output)) {
        return "cannot tell the output format from the name " + o.output + ": give --to FORMAT";
    }
    if (!o.output.empty() && o.inputs.size() > 1) return "-o names one output, but " +
                                                         std::to_string(o.inputs.size()) + " inputs are given";
    if (!o.output.empty() && !o.outDir.empty()) return "-o and --out-dir cannot be used together";
    int stdinCount = 0;
    for (const std::string& in : o.inputs) stdinCount += in == "-" ? 1 : 0;
    if (stdinCount > 1) return "standard input (-) can be read only once";
    return "";
}

}  // namespace

ConvertFormat ConvertOptions::format() const {
    if (to) return *to;
    // After a successful parse the suffix is known to be recognised; the Vl fallback is left for
    // records that skipped that check, as with --help.
    return outputFormatOfFile(output).value_or(ConvertFormat::Vl);
}

ParsedOptions parseConvertOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ConvertOptions& o = parsed.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        } else if (arg.size() > 2 && arg[1] != '-' && (arg[1] == 'j' || arg[1] == 'o')) {
            // "-j4" becomes "-j" and "4". Other short options are not split, so "-qv" stays whole
            // and ends as unknown.
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        if (takesValue(name)) {
            // "--font=" holds an empty but present value, so the next argument is left alone.
            if (!value) {
                if (i + 1 >= args.size()) {
                    parsed.error = "option " + name + " needs a value";
                    return parsed;
                }
                // The next argument is taken whatever it looks like, which lets "-o -" name
                // standard output; ++i keeps it from being read again as an input.
                value = args[++i];
            }
        } else if (value) {
            parsed.error = "option " + name + " takes no value";
            return parsed;
        }
        if (name == "--to") {
            o.to = formatNamed(*value);
            if (!o.to) {
                parsed.error = "unknown format " + *value;
                return parsed;
            }
        } else if (name == "-o" || name == "--output") {
            o.output = *value;
            // An empty output elsewhere means that -o was not given, so it cannot be accepted as a
            // name.
            if (o.output.empty()) {
                parsed.error = "-o needs a file name";
                return parsed;
            }
        } else if (name == "--cell") {
            if (!parseCell(*value, o.cellWidth, o.cellHeight)) {
                parsed.error = "bad cell size " + *value + " (expected WxH, 1 to " +
                               std::to_string(kMaxCellPixels) + " pixels each)";
                return parsed;
            }
        } else if (name == "--font") {
            o.font = *value;
        } else if (name == "--data") {
            o.dataDir = *value;
        } else if (name == "--out-dir") {
            o.outDir = *value;
        } else if (name == "-j" || name == "--jobs") {
            // 0 stands for one thread per core when the option is absent, so a given 0 is refused.
            if (!parseInt(*value, o.jobs) || o.jobs < 1 || o.jobs > kMaxJobs) {
                parsed.error = "bad job count " + *value + " (expected 1 to " + std::to_string(kMaxJobs) + ")";
                return parsed;
            }
        } else if (name == "--unique-glyphs") {
            o.uniqueGlyphs = true;
        } else if (name == "--colors") {
            if (*value == "16") {
                o.colors = 16;
            } else if (*value == "256") {
                o.colors = 256;
            } else if (*value == "24bit" || *value == "24-bit" || *value == "24") {
                o.colors = 24;
            } else {
                parsed.error = "bad colour count " + *value + " (expected 16, 256 or 24bit)";
                return parsed;
            }
        } else if (name == "--sauce") {
            o.sauce = true;
        } else if (name == "--utf8") {
            // Assigning makes the optional set; of --utf8 and --no-utf8 the last one given wins.
            o.utf8 = true;
        } else if (name == "--no-utf8") {
            o.utf8 = false;
        } else if (name == "--force" || name == "-f") {
            o.force = true;
        } else if (name == "--quiet" || name == "-q") {
            o.quiet = true;
        } else if (name == "--verbose" || name == "-v") {
            o.verbose = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
    }
    // Runs after the loop because options may come in any order: "a.vl -o b.out --to png" is
    // complete only once --to has been read.
    parsed.error = checkCombination(o);
    return parsed;
}

// The format list comes from outputFormats(), so a new format shows up by itself; the option
// values and defaults in the text are written by hand and must follow the parser.
std::string convertUsage() {
    std::string formats;
    for (ConvertFormat f : outputFormats()) {
        if (!formats.empty()) formats += ", ";
        formats += formatName(f);
    }
    return "Usage: velmora-convert [options] INPUT...\n"
           "Converts cell images without a window. Inputs: .vl images, .ans ANSI art, .xb XBin and .bin BIN\n"
           "pictures, .txt text, .png glyph sheets; - reads standard input.\n"
           "\n"
           "  --to FORMAT      output format: " + formats + "\n"
           "  -o FILE          one output file (its suffix names the format; - for standard output)\n"
           "  --out-dir DIR    write the outputs into DIR instead of beside their inputs\n"
           "  --force          replace existing outputs (otherwise they are refused and kept)\n"
           "  --font NAME      font set of the data's fonts folder (default: the first set)\n"
           "  --data DIR       the data folder (default: beside the program, then the installed one)\n"
           "  --utf8           text output spells glyphs in UTF-8 (the default), and so does ANSI output\n"
           "                   (rows of any width for today's terminals)\n"
           "  --no-utf8        text output writes one byte per glyph (as ANSI output does by default)\n"
           "  --colors N       ANSI output colours: 16 (the default), 256 or 24bit; other colours the\n"
           "                   nearest the dialect holds\n"
           "  --cell WxH       cell size in pixels of PNG inputs (default: NAME_WxH.png, else 1x1)\n"
           "  --unique-glyphs  PNG inputs: every distinct block pattern gets its own glyph\n"
           "  --sauce          ANSI, XBin and BIN output ends with a SAUCE record (for ANSI the input's\n"
           "                   own, when it has one)\n"
           "  -j N             convert on N threads (default: one per core)\n"
           "  --quiet          no progress bar and no notes, only errors\n"
           "  --verbose        one line per converted file, and the warnings\n"
           "  --help           show this text\n"
           "  --version        show the version\n"
           "\n"
           "Exit status: 0 when every file converted, 1 when some failed, 2 for a usage error.\n";
}
