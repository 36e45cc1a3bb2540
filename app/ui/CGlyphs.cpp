/*
 * Keeps the glyph, the scroll row and the selection cell tied by glyph = 16 * (scroll + cell.y) +
 * cell.x. Arrow steps and clicks pass through selectCell, which derives the glyph from the cell
 * and then scrolls until its row shows; paging and wheel-like commands pass through scrollTo,
 * which holds the glyph and derives the cell instead. Storing a glyph also writes the setting and
 * tells the listener. Drawing reads this state and refreshes the used set on a timer.
 */
#include "app/ui/CGlyphs.h"

#include <algorithm>

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageCells.h"
#include "app/document/ImageOps.h"
#include "app/ui/PanelContext.h"
#include "engine/XEngine.h"

CGlyphs::CGlyphs(XConsole* fontPanel, PanelContext& context)
    : Console(fontPanel, kSize, kSize, 1, 1, kArtFontSlot), context_(context) {
    select(*context_.settings.selectedGlyph, true);
}

int CGlyphs::glyphRows() const {
    // A row count supplied by the context takes precedence over the engine's font sheet. The floor
    // of 16 keeps glyphRows() - kSize from going negative, which the clamp in scrollTo relies on.
    if (context_.artGlyphRows) return std::max(kSize, context_.artGlyphRows());
    XEngine* engine = XEngine::instance();
    const XFontData* sheet = engine != nullptr ? engine->fonts().currentSheet(kArtFontSlot) : nullptr;
    return std::max(kSize, sheet != nullptr ? sheet->rows : kSize);
}

void CGlyphs::storeSelection(int glyph) {
    selected = glyph;
    *context_.settings.selectedGlyph = glyph;
    if (context_.glyphSelected) context_.glyphSelected(glyph);
}

void CGlyphs::select(int glyph, bool autoscroll) {
    // Compared before storeSelection overwrites selected; afterwards every call would look like a
    // repeat and scroll the view.
    const bool again = glyph == selected;
    storeSelection(glyph);
    selectionCell = {glyph % kSize, glyph / kSize - scroll};
    // With scroll 0, glyph 300 gives cell (12, 18); selectCell then scrolls three rows and leaves
    // the cell at (12, 15).
    if (autoscroll || again) selectCell(selectionCell);
}

void CGlyphs::selectCell(const XPoint& cell) {
    // The glyph is worked out with the scroll that the cell was measured against, before the loops
    // below. They change row and scroll by opposite amounts, so the sum, and with it the glyph,
    // stays the same. select passes selectionCell itself as cell, so cell must not be read once
    // they start.
    storeSelection(cell.x + kSize * scroll + kSize * cell.y);
    selectionCell = cell;
    while (selectionCell.y < 0) {
        ++selectionCell.y;
        --scroll;
    }
    while (selectionCell.y >= kSize) {
        --selectionCell.y;
        ++scroll;
    }
}

void CGlyphs::moveRow(int step) {
    // The highest scroll row. At the edge of the view a step scrolls one row, and at the end of
    // the font it wraps: with 20 rows, going down from row 15 at scroll 4 lands on row 0 at scroll
    // 0, in the same column.
    const int last = glyphRows() - kSize;
    XPoint cell = selectionCell;
    cell.y += step;
    if (cell.y < 0) {
        if (scroll > 0) {
            --scroll;
            cell.y = 0;
        } else {
            scroll = last;
            cell.y = kSize - 1;
        }
    } else if (cell.y >= kSize) {
        if (scroll < last) {
            ++scroll;
            cell.y = kSize - 1;
        } else {
            scroll = 0;
            cell.y = 0;
        }
    }
    selectCell(cell);
}

void CGlyphs::moveColumn(int step) {
    XPoint cell = selectionCell;
    // Adding 16 keeps the remainder from going negative: column 0 with step -1 gives 15, on the
    // same row.
    cell.x = (cell.x + step + kSize) % kSize;
    selectCell(cell);
}

void CGlyphs::scrollTo(int row) {
    scroll = std::clamp(row, 0, glyphRows() - kSize);
    // The row may fall outside the view: glyph 32 sits in font row 2, so scroll 5 gives y = -3.
    selectionCell = {selected % kSize, selected / kSize - scroll};
}

void CGlyphs::scrollBy(int delta) { scrollTo(scroll + delta); }

void CGlyphs::clampScroll() { scrollTo(scroll); }

XPoint CGlyphs::pointerCell() const {
    const XPoint pointer = context_.pointer();
    if (pointer.x < 0 || !isVisible()) return {-1, -1};
    const XPoint cell = screenToLocal(pointer);
    return contains(cell.x, cell.y) ? cell : XPoint(-1, -1);
}

int CGlyphs::hoveredGlyph() const {
    const XPoint cell = pointerCell();
    // Since 0 is also a real glyph, CGlyphID tests for a hit itself before it asks for the number.
    return cell.x < 0 ? 0 : kSize * (scroll + cell.y) + cell.x;
}

void CGlyphs::replacementStep(int glyph) {
    if (swapSource < 0) {
        swapSource = glyph;
        context_.show("Choose replacement glyph");
        return;
    }
    const int source = swapSource;
    // Cleared before the outcome is known, so a cancelled swap and a finished one both leave the
    // next click to choose a new source.
    swapSource = -1;
    if (glyph == source) {
        context_.show("Glyph swap cancelled");
        return;
    }
    CArt* art = context_.editedArt();
    const int count = art != nullptr ? ImageOps::replaceGlyph(*art, true, source, glyph) : 0;
    context_.show(ImageOps::swappedMessage(count));
}

bool CGlyphs::input(const XCommand& command) {
    if (isHidden()) return false;
    const int rows = glyphRows();
    switch (command.id) {
        case Cmd::glyph_n:
            moveRow(-1);
            return true;
        case Cmd::glyph_s:
            moveRow(1);
            return true;
        // Left and right stay available to whatever else listens to them.
        case Cmd::glyph_w:
            moveColumn(-1);
            return false;
        case Cmd::glyph_e:
            moveColumn(1);
            return false;
        case Cmd::glyph_used:
            *context_.settings.highlightUsedGlyphs =
                !*context_.settings.highlightUsedGlyphs;
            // Makes the next highlighted draw rebuild the set at once instead of waiting out the
            // interval.
            nextUsedRefresh = 0;
            return true;
        case Cmd::glyph_pgup:
            scrollBy(-std::min(kSize, scroll));
            return true;
        case Cmd::glyph_pgdn:
            scrollBy(std::min(kSize, rows - kSize - scroll));
            return true;
        case Cmd::glyph_start:
            scrollTo(0);
            return true;
        case Cmd::glyph_end:
            scrollTo(rows - kSize);
            return true;
        default:
            break;
    }
    // The commands above work wherever the pointer is; those below need a mouse command that lands
    // on the matrix.
    if (!command.isMouse()) return false;
    const XPoint cell = screenToLocal({command.x, command.y});
    if (!contains(cell.x, cell.y)) return false;
    // A setting of zero or less still scrolls one row.
    const int step = std::max(1, *context_.settings.glyphScrollRowCount);
    switch (command.id) {
        case Cmd::lmb:
            selectCell(cell);
            if (context_.isOptionsOpen()) {
                if (selected < 256) {
                    *context_.settings.canvasGridGlyph = selected;
                    if (context_.optionsShowGridGlyph) context_.optionsShowGridGlyph(selected);
                } else {
                    context_.show("Grid glyph must be within first 256 characters");
                }
            }
            return true;
        case Cmd::pal_swap_col:
            replacementStep(kSize * (scroll + cell.y) + cell.x);
            return true;
        // Over the matrix the layer commands scroll: previous towards higher glyphs, next towards
        // lower ones.
        case Cmd::layer_prev:
            scrollBy(std::min(step, rows - kSize - scroll));
            return true;
        case Cmd::layer_next:
            scrollBy(-std::min(step, scroll));
            return true;
        default:
            return false;
    }
}

void CGlyphs::refreshUsedGlyphs(std::uint32_t now) {
    if (now < nextUsedRefresh) return;
    nextUsedRefresh = now + kUsedRefreshInterval;
    // Sized for the font of this moment. The font can change before the next rebuild, which is why
    // draw checks each index against the size.
    usedGlyphs.assign(static_cast<std::size_t>(glyphRows() * kSize), false);
    const CArt* art = context_.editedArt();
    if (art == nullptr) return;
    for (int layer = 0; layer < art->layerCount(); ++layer) {
        const ImageLayer& layerCells = art->layer(layer)->cells;
        for (std::size_t i = 0; i < layerCells.size(); ++i) {
            const int glyph = layerCells.at(i).glyph;
            if (glyph >= 0 && glyph < static_cast<int>(usedGlyphs.size())) {
                usedGlyphs[static_cast<std::size_t>(glyph)] = true;
            }
        }
    }
}

void CGlyphs::draw() {
    if (isHidden()) return;
    fillBack(context_.skin(kSkinBack));
    for (int x = 0; x < kSize; ++x) {
        for (int y = 0; y < kSize; ++y)
            putGlyph(x, y, kSize * (scroll + y) + x, context_.skin(kSkinGlyphMatrix));
    }
    // A cross through the selection; while it is scrolled out of view only its column stays marked.
    const bool shown = selectionCell.y >= 0 && selectionCell.y < kSize;
    for (int i = 0; i < kSize; ++i) {
        setBack(selectionCell.x, i, context_.skin(kSkinGlyphGuide), BLEND_SET);
        if (shown) setBack(i, selectionCell.y, context_.skin(kSkinGlyphGuide), BLEND_SET);
    }
    if (*context_.settings.highlightUsedGlyphs) {
        const XEngine* engine = XEngine::instance();
        refreshUsedGlyphs(engine != nullptr ? engine->now() : 0);
        for (int x = 0; x < kSize; ++x) {
            for (int y = 0; y < kSize; ++y) {
                const std::size_t glyph = static_cast<std::size_t>(kSize * (scroll + y) + x);
                if (glyph < usedGlyphs.size() && usedGlyphs[glyph])
                    setFore(x, y, context_.skin(kSkinGlyphUsed));
            }
        }
    }
    // Applied after the used colour, so the selected and hovered cells stand out even when their
    // glyphs are in use.
    if (shown) setFore(selectionCell.x, selectionCell.y, context_.skin(kSkinGlyphSelected));
    const XPoint hover = pointerCell();
    if (hover.x >= 0) setFore(hover.x, hover.y, context_.skin(kSkinGlyphSelected));
}
