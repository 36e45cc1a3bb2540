// ArtHost: binds the image library's edited-image hooks (BrowserHost) to the editor's CArt: swapping,
// saving, copying the edited layers for a duplicate, the canvas offset, the size of a new image, layer
// activation and the exports (composed, named by the shared export rules, glyphs spelled and drawn
// with the current font set; the ANSI export coloured by the current palette).
// The CArt is reached through `art` each time, so the hooks may be bound before the canvas exists;
// while it returns nullptr the hooks do nothing. Borrows the settings, which outlive the hooks.
// Errors: as CArt::save and exportPng. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

#include "app/browser/BrowserHost.h"
#include "app/browser/BrowserSettings.h"
#include "app/document/CArt.h"
#include "app/document/DocumentSettings.h"
#include "app/io/AnsiDialects.h"
#include "app/io/AnsiFormat.h"

void bindArt(BrowserHost& host, std::function<CArt*()> art, const BrowserSettings& settings,
             const DocumentSettings& documentSettings, std::function<std::string()> rootPath);

// The ANSI export (host.exportAns): the composed image under the shared export name, coloured by what
// `ansi` answers at each export (the current palette's ANSI rows and ansOutputNoCursorShift); when
// `dialect` asks for more than the sixteen-colour bytes (ansOutputColors, ansOutputUTF8), written for
// terminals instead, with the cells no layer covers left transparent.
void bindAnsiExport(BrowserHost& host, std::function<CArt*()> art, const BrowserSettings& settings,
                    std::function<std::string()> rootPath, std::function<AnsiExportSettings()> ansi,
                    std::function<AnsiDialectSettings()> dialect = {});

// The shared compose step of the exports: the visible layers, bottom first, onto CArt's own cells;
// a cell that no visible layer covers becomes a space, black on black (or stays transparent when asked).
void composeForExport(CArt& art, bool keepTransparent = false);
