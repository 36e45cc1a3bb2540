/*
 * Turns a format value into a file: a table gives the suffix and log context, exportText
 * dispatches to the encoder, and exportImage hands the bytes to writeExportFile. XPM is the
 * exception when writing, as exportImage passes it straight to exportXpm. An encoder's refusal
 * travels inside ExportText and is turned into a message before a file is touched.
 */
#include "app/io/ImageExport.h"

#include "app/io/BinFormat.h"
#include "app/io/CddaExport.h"
#include "app/io/XBinFormat.h"
#include "app/io/XpmExport.h"
#include "engine/XFontSet.h"

const ExportFormatInfo& exportFormatInfo(ExportFormat format) {
    // Function statics, so the returned references stay valid for the rest of the run.
    static const ExportFormatInfo kTxt{".txt", "CArt::exportTxt()"};
    static const ExportFormatInfo kCsv{".csv", "CArt::exportCsv()"};
    static const ExportFormatInfo kXml{".xml", "CArt::exportXml()"};
    static const ExportFormatInfo kBBCode{"-BBCode.txt", "CArt::exportBBCode()"};
    static const ExportFormatInfo kCdda{"-CDDA.txt", "CArt::exportCDDA()"};
    static const ExportFormatInfo kXpm{".xpm", "CArt::exportXpm()"};
    static const ExportFormatInfo kXBin{".xb", kXBinExportContext};
    static const ExportFormatInfo kBin{".bin", kBinExportContext};
    switch (format) {
        case ExportFormat::Txt: return kTxt;
        case ExportFormat::Csv: return kCsv;
        case ExportFormat::Xml: return kXml;
        case ExportFormat::BBCode: return kBBCode;
        case ExportFormat::Cdda: return kCdda;
        case ExportFormat::XBin: return kXBin;
        case ExportFormat::Bin: return kBin;
        // Leaving by break lets a value outside the enumeration end at a valid reference too.
        case ExportFormat::Xpm: break;
    }
    return kXpm;
}

TextExportSettings textExportSettings(const XFontSet* fontSet, bool txtOutputUTF8) {
    TextExportSettings settings;
    settings.txtOutputUTF8 = txtOutputUTF8;
    // Without a font set both fields keep their defaults; withSauce is left to the caller in
    // either case.
    if (fontSet != nullptr) {
        settings.codePoints = fontSet->utf8;
        settings.fontSetName = fontSet->name;
    }
    return settings;
}

// Formats that can refuse return their own ExportText whole; CSV, XML, XBin and BIN fill in the
// bytes alone and leave the refusal at its default.
ExportText exportText(ExportFormat format, const CellImage& image, const TextExportSettings& settings) {
    ExportText text;
    switch (format) {
        case ExportFormat::Txt: return txtOf(image, settings);
        case ExportFormat::Csv: text.bytes = csvOf(image); break;
        case ExportFormat::Xml: text.bytes = xmlOf(image); break;
        case ExportFormat::BBCode: return bbcodeOf(image, settings);
        case ExportFormat::Cdda: return cddaOf(image, settings);
        case ExportFormat::Xpm: return xpmOfImage(image);
        case ExportFormat::XBin: text.bytes = encodeXBin(image, kXBinExportContext, settings.withSauce); break;
        case ExportFormat::Bin: text.bytes = encodeBin(image, kBinExportContext, settings.withSauce); break;
    }
    return text;
}

bool exportImage(ExportFormat format, const CellImage& image, const TextExportSettings& settings,
                 const std::string& base, const ExportMessage& message) {
    if (format == ExportFormat::Xpm) return exportXpm(image, base, message);
    const ExportFormatInfo& info = exportFormatInfo(format);
    const ExportText text = exportText(format, image, settings);
    // Checked before the write, so a refused export leaves an older file as it was. The refusal is
    // shown but not logged here.
    if (!text.ok()) {
        if (message) message(text.refusal);
        return false;
    }
    // Base "maps/town" in the BBCode format becomes "maps/town-BBCode.txt".
    return writeExportFile(base + info.suffix, text.bytes, info.context, message);
}
