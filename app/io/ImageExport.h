// ImageExport: one entry point for the text, XPM, XBin and BIN exports of a flattened image, by format: the
// file suffix, the context its errors are logged with, and the write through the shared export steps.
// Usable without a window (a command-line conversion) as long as the fonts are loaded for XPM.
// Errors: a refusal (no code point table, too many XPM colours) is shown on the message line and
// nothing is written; write failures as ExportFile. The result says whether the file was written.
// Threading: main thread only.
#pragma once

#include <string>

#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "app/io/TextExport.h"

class XFontSet;

enum class ExportFormat { Txt, Csv, Xml, BBCode, Cdda, Xpm, XBin, Bin };

struct ExportFormatInfo {
    const char* suffix;   // appended to the base name
    const char* context;  // of the format's log lines
};

const ExportFormatInfo& exportFormatInfo(ExportFormat format);

// The code point table and name of a font set (none: an empty table).
TextExportSettings textExportSettings(const XFontSet* fontSet, bool txtOutputUTF8);

// The file's bytes in the format, or its refusal (XPM renders with the current font set).
ExportText exportText(ExportFormat format, const CellImage& image, const TextExportSettings& settings);

// Writes base + the format's suffix.
bool exportImage(ExportFormat format, const CellImage& image, const TextExportSettings& settings,
                 const std::string& base, const ExportMessage& message);
