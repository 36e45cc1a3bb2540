// ConvertOptions: the command line of velmora-convert, parsed into one record. Options take their value
// as the next argument or after "=" ("--to png", "--to=png", "-j4"); "--" ends the options, and "-"
// names standard input (as an input) or standard output (as -o).
// Errors: a usage error (unknown option, missing or bad value, contradicting options) is returned as
// its text; nothing is printed here. Threading: pure functions, any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/convert/ConvertFormat.h"

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::optional<ConvertFormat> to;  // --to; else the -o file's suffix
    std::string output;               // -o: one output file, "-" for standard output
    std::string outDir;               // --out-dir: outputs go there instead of beside their inputs
    int cellWidth = 0;                // --cell WxH, pixels; 0: from the PNG file name
    int cellHeight = 0;
    bool uniqueGlyphs = false;        // --unique-glyphs
    std::string font;                 // --font: a font set name; empty: the default set
    std::string dataDir;              // --data; empty: beside the executable, then the installed data
    std::optional<bool> utf8;         // --utf8 / --no-utf8; unset: the editor's default of the format
                                      // (txtOutputUTF8 on for text, ansOutputUTF8 off for ANSI art)
    int colors = 16;                  // --colors: ANSI output in 16, 256 or 24 (bit) colours
    bool sauce = false;               // --sauce: ANSI, XBin and BIN outputs end in a SAUCE record
    bool force = false;               // --force: replace existing outputs
    int jobs = 0;                     // -j: worker threads; 0: one per core
    bool quiet = false;
    bool verbose = false;
    bool help = false;
    bool version = false;

    // The format every input is written in (the -o suffix when --to is absent).
    ConvertFormat format() const;
};

struct ParsedOptions {
    ConvertOptions options;
    std::string error;  // empty: the command line is usable
};

ParsedOptions parseConvertOptions(const std::vector<std::string>& args);

// The --help text.
std::string convertUsage();
