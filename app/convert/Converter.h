// Converter: one conversion of the command-line converter: read an input (a .vl image, ANSI art, a text
// file, a PNG glyph sheet, or standard input) with the editor's own readers and imports, flatten it as the editor's exports do (visible layers bottom first, uncovered cells a space,
// black on black) and encode it in the output format with the same writers the editor uses, so every
// output is byte for byte the editor's own export; then write it through a temporary file that is
// renamed over the output only once every byte is on disk, or to standard output.
// planJobs() turns the command line into one job per input, refusing up front an output that exists
// (without --force) or that two inputs would both write.
// Errors: every function returns its failure as a short reason for the "velmora-convert: FILE: reason"
// line; errors the libraries log while a job runs on this thread are collected as its reason
// (ConvertLog). Nothing is thrown.
// Threading: convertFile() runs on any number of threads at once once the fonts are loaded (it reads
// the font registry and the glyph layouts, which nothing changes any more).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/MemoryBudget.h"

#include "app/convert/ConvertFormat.h"
#include "app/convert/ConvertOptions.h"
#include "app/document/ImageCells.h"
#include "app/io/AnsiDialects.h"
#include "app/io/CellImage.h"
#include "app/io/Sauce.h"
#include "app/io/TextExport.h"
#include "engine/XColor.h"
#include "engine/XPoint.h"

inline constexpr std::uint64_t kMaxStdinBytes = 256ull << 20;  // standard input is read whole

struct ConvertSettings {
    TextExportSettings text;  // code points and name of the font set, txtOutputUTF8, SAUCE records
    AnsiDialectSettings ansi;  // ANSI output beyond the sixteen-colour bytes: colours, UTF-8
    int glyphCount = 256;     // glyphs of the art layout; image glyphs beyond it read as spaces
    int cellWidth = 0;        // pixels of a PNG input's cell; 0: from its file name ("_8x12")
    int cellHeight = 0;
    bool uniqueGlyphs = false;  // PNG inputs: a glyph per distinct block pattern
    bool sauce = false;         // ANSI outputs end with a SAUCE record
    MemoryBudget* budget = nullptr;  // shared by the workers for their outputs; none: unlimited
};

struct ConvertJob {
    std::string input;   // a path, or "-" for standard input
    std::string output;  // a path, or "-" for standard output
    ConvertFormat format = ConvertFormat::Vl;
    std::string refusal;  // set by planJobs(): the job is not run and fails with this reason
    bool replace = false;  // --force: an existing output is replaced; else one that appears meanwhile is kept
};

struct LoadedImage {
    std::vector<ImageLayer> layers;    // bottom first, all of one size
    std::string name;                  // the input's file name without folder and extension
    std::optional<SauceRecord> sauce;  // an ANSI input's SAUCE record
};

// One job per input, in command-line order.
std::vector<ConvertJob> planJobs(const ConvertOptions& options);

// The layers composed into one picture: the top opaque cell of each position; cells no layer covers
// become a space, black on black, or stay transparent when asked (for terminals, which show their
// own background there).
CellImage flattenLayers(const std::vector<ImageLayer>& layers, const std::string& name,
                        bool keepTransparent = false);

bool loadInput(const std::string& input, const ConvertSettings& settings, LoadedImage& image,
               std::string& failure);
bool encodeOutput(ConvertFormat format, const LoadedImage& image, const ConvertSettings& settings,
                  std::string& bytes, std::string& failure);
// Without `replace` an output that exists when the file is placed (another writer was faster) is kept
// and the write fails.
bool writeOutput(const std::string& output, const std::string& bytes, std::string& failure, bool replace = true);

// The SGR code of a colour among the standard ANSI colours (the ones the ANSI import reads): 30-37 or
// 40-47, true when the colour is the bright version (a bright back is written with the iCE flag). A
// colour outside them is written as the nearest, with a WARNING naming the cell.
bool standardAnsiCode(const XColor& color, bool isForeground, int& code, const XPoint& cell);

// Load, encode, write. Empty on success, else the reason.
std::string convertFile(const ConvertJob& job, const ConvertSettings& settings);
