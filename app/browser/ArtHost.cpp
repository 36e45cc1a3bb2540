/*
 * Fills the hooks of a BrowserHost with lambdas that work on the canvas, and gives the exports one
 * common path. An export composes the layers, works out the base name and puts the cells into a
 * PngJob; the write then runs at once or is handed to confirmReplace. Write closures hold their
 * data by value, since they may run after the hook has returned. They hold the host by reference,
 * so it must stay at its address while the hooks are in use.
 */
#include "app/browser/ArtHost.h"

#include <utility>

#include "app/io/CellImage.h"
#include "app/io/ExportFile.h"
#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "engine/XFonts.h"

void composeForExport(CArt& art, bool keepTransparent) {
    art.composeLayers();
    // Left transparent, the uncovered cells can still be told apart from cells that a layer
    // painted black.
    if (keepTransparent) return;
    XCell uncovered;
    uncovered.fontSlot = art.getFontSlot();
    uncovered.setGlyph(32);
    uncovered.fore = colorBlack;
    uncovered.back = colorBlack;
    for (int x = 0; x < art.getWidth(); ++x) {
        for (int y = 0; y < art.getHeight(); ++y) {
            if (isTransparent(art.getCell(x, y))) art.putCell(x, y, uncovered);
        }
    }
}

namespace {

// Every export of the edited image starts alike: the composed cells and the file's base name.
bool prepareExport(CArt* art, const ImageEntry& current, const BrowserSettings& settings,
                   const std::string& rootPath, PngJob& job, bool keepTransparent = false) {
    if (art == nullptr) return false;
    // Composing comes first because cellImageOf reads art->cells, which would otherwise still hold
    // whatever was there before.
    composeForExport(*art, keepTransparent);
    job.base = exportBaseName(current.imagePath, current.imageName, rootPath, settings.exportsToBase);
    job.image = cellImageOf(art->cells, current.imageName);
    job.fontSlot = art->getFontSlot();
    return true;
}

// An export that would replace a file no export of this run wrote (the ANSI art the image was imported
// from, or any file of the user's) waits for the user's yes; declined, the file stays as it is.
void writeOrAsk(const BrowserHost& host, const std::string& fileName, std::function<void()> write) {
    // Without a confirmReplace hook the file check is skipped and the write runs straight away.
    if (host.confirmReplace && exportWouldReplaceForeignFile(fileName)) {
        host.confirmReplace(fileName, std::move(write));
        return;
    }
    write();
}

}  // namespace

void bindArt(BrowserHost& host, std::function<CArt*()> art, const BrowserSettings& settings,
             const DocumentSettings& documentSettings, std::function<std::string()> rootPath) {
    host.swapImages = [art](ImageEntry& old, ImageEntry& next) {
        if (CArt* a = art()) a->swap(old, next);
    };
    host.saveImage = [art](ImageEntry& current, bool quiet) {
        CArt* a = art();
        return a != nullptr && a->save(current, quiet);
    };
    host.copyEditedImage = [art](ImageEntry& copy) {
        CArt* a = art();
        if (a == nullptr) return;
        // Clearing first keeps index i of parkedLayers and of parkedHidden on the same layer.
        copy.parkedLayers.clear();
        for (int i = 0; i < a->layerCount(); ++i) {
            copy.parkedLayers.push_back(a->layer(i)->cells);
            copy.parkedHidden[static_cast<std::size_t>(i)] = a->isLayerHidden(i);
        }
        copy.parkedActiveLayer = a->activeLayer;
    };
    host.editedHistory = [art]() -> const UndoHistory* {
        CArt* a = art();
        // Hands out the address of the art's own history, not a copy; a null result makes
        // CImages::hasUnsavedChanges answer false for the edited image.
        return a != nullptr ? &a->history() : nullptr;
    };
    host.artOffset = [art] {
        CArt* a = art();
        return a != nullptr ? a->getOffset() : XPoint{0, 0};
    };
    host.moveArt = [art](XPoint at) {
        if (CArt* a = art()) a->moveTo(at.x, at.y);
    };
    host.blankImageSize = [art, &documentSettings] {
        CArt* a = art();
        if (a == nullptr || a->getParent() == nullptr) {
            return XPoint{documentSettings.defaultImageWidth, documentSettings.defaultImageHeight};
        }
        return CArt::defaultImageSize(*a->getParent(), documentSettings);
    };
    host.activateLayer = [art](int layer) {
        if (CArt* a = art()) a->activateLayer(layer);
    };
    host.preparePng = [art, &settings, rootPath](const ImageEntry& current, PngJob& job) {
        return prepareExport(art(), current, settings, rootPath(), job);
    };
    host.exportPng = [&host](const ImageEntry& current) {
        PngJob job;
        // Going through the hook gives the single export the same cells and name as a batch
        // export. A false result means there is no canvas, so nothing is written.
        if (!host.preparePng || !host.preparePng(current, job)) return;
        writeOrAsk(host, job.base + ".png",
                   [job, &host] { exportPng(job.image, job.base, host.showMessage, job.fontSlot); });
    };
    host.exportImage = [art, &settings, rootPath, &host](const ImageEntry& current, ExportFormat format) {
        PngJob job;
        if (!prepareExport(art(), current, settings, rootPath(), job)) return;
        // The font set is read now, so a write that waits for an answer still uses the set that
        // was current when the export was asked for.
        const XFonts* fonts = XFonts::instance();
        const TextExportSettings text =
            textExportSettings(fonts != nullptr ? fonts->currentSet() : nullptr, settings.txtOutputUTF8);
        writeOrAsk(host, job.base + exportFormatInfo(format).suffix, [format, job, text, &host] {
            exportImage(format, job.image, text, job.base, host.showMessage);
        });
    };
}

void bindAnsiExport(BrowserHost& host, std::function<CArt*()> art, const BrowserSettings& settings,
                    std::function<std::string()> rootPath, std::function<AnsiExportSettings()> ansi,
                    std::function<AnsiDialectSettings()> dialect) {
    host.exportAns = [art, &settings, rootPath, ansi, dialect, &host](const ImageEntry& current) {
        PngJob job;
        const AnsiDialectSettings terminal = dialect ? dialect() : AnsiDialectSettings();
        // Decided before prepareExport, because it also chooses whether uncovered cells stay
        // transparent or become black spaces.
        const bool forTerminals = usesDialect(terminal);
        if (!prepareExport(art(), current, settings, rootPath(), job, forTerminals)) return;
        if (!forTerminals) {
            // ansi() is called while the closure is built, so a palette change during the question
            // does not alter the file.
            writeOrAsk(host, job.base + ".ans", [job, options = ansi(), &host] {
                exportAns(job.image, job.base, options, host.showMessage);
            });
            return;
        }
        // Encoding comes before the question, so a refused image only shows its reason and nobody
        // is asked about replacing a file.
        const ExportText text = encodeAnsiDialect(job.image, terminal);
        if (!text.ok()) {
            host.message(text.refusal);
            return;
        }
        writeOrAsk(host, job.base + ".ans", [bytes = text.bytes, fileName = job.base + ".ans", &host] {
            writeExportFile(fileName, bytes, kAnsiExportContext, host.showMessage);
        });
    };
}
