/*
 * Shows the current palette as a grid of colour cells and turns clicks into brush choices, changes
 * of entries or recolouring of the edited image. The palette list holds the colours; the panel
 * adds the fore and back selections and the remembered first halves of two-click operations.
 * Commands that need no cell are handled before the hit test, the others after it. Selections are
 * cells, not colours, so update drops those that no longer match the brush before draw marks the
 * rest.
 */
#include "app/ui/CColors.h"

#include "app/commands/CommandTable.h"
#include "app/document/ImageOps.h"
#include "app/ui/PanelContext.h"

namespace {

constexpr XPoint kNone{-1, -1};

// Testing x alone is enough, as a real cell never has a negative x.
bool isSet(const XPoint& p) { return p.x >= 0; }

}  // namespace

CColors::CColors(XConsole* panel, PanelContext& context)
    : Console(panel, Palette::kWidth, Palette::kHeight, 1, 1), context_(context) {
    keyTransparent = false;  // palette entries may be the key colour, shown as it is
}

// The palette's message line reaches this panel's context, which may go before the palettes' statics.
CColors::~CColors() { Palette::setMessageLine({}); }

void CColors::init() {
    // Installed before the list is initialised, so that a message raised meanwhile can already be
    // shown.
    Palette::setMessageLine([this](const std::string& text) { context_.show(text); });
    list.init(*context_.settings.startPalette);
    foreSelection = backSelection = swapPositionMark = swapColorMark = copySourceCell = kNone;
    swapSourcePalette = copySourcePalette = -1;
}

// The start palette setting follows the new name, because init passes that setting to the list.
void CColors::renameCurrentPalette(const std::string& text) {
    list.renameCurrentPalette(text);
    *context_.settings.startPalette = text;
}

void CColors::paletteSwitched() {
    // The selections are cells of the palette just left and would mark unrelated colours in the
    // new one. The brush keeps its colours.
    foreSelection = backSelection = kNone;
    *context_.settings.startPalette = currentPaletteName();
    const PanelContext& links = context_;
    if (links.isOptionsOpen() && links.optionsShowPalette) links.optionsShowPalette(currentPaletteName());
}

void CColors::nextPalette() {
    list.nextPalette();
    paletteSwitched();
}

void CColors::previousPalette() {
    list.previousPalette();
    paletteSwitched();
}

bool CColors::setPalette(const std::string& name) {
    // An unsuccessful switch leaves the selections and the saved start palette as they were.
    if (!list.setPalette(name)) return false;
    paletteSwitched();
    return true;
}

// Does not go through paletteSwitched, so the start palette setting keeps its previous name.
void CColors::newPalette() {
    list.newPalette();
    foreSelection = backSelection = kNone;
}

void CColors::saveCurrentPalette() {
    // A palette without a name is not saved here; the user is asked for one instead, if the
    // program supplied that callback.
    if (currentPaletteName().empty()) {
        if (context_.askPaletteName) context_.askPaletteName();
        return;
    }
    Palette::save(list.currentPalette(), true);
}

// Writes color only when it returns true; otherwise the caller's value is untouched.
bool CColors::hoveredColor(XColor& color) const {
    const XPoint pointer = context_.pointer();
    if (isHidden() || !isSet(pointer)) return false;
    const XPoint cell = screenToLocal(pointer);
    if (!contains(cell.x, cell.y)) return false;
    color = colorAt(cell);
    return true;
}

// Moves only the marker, never the brush. A colour missing from the palette leaves the old marker
// in place until update compares it with the brush.
void CColors::selectForeColor(const XColor& color) {
    const XPoint at = findColor(color);
    if (isSet(at)) foreSelection = at;
}

void CColors::selectBackColor(const XColor& color) {
    const XPoint at = findColor(color);
    if (isSet(at)) backSelection = at;
}

void CColors::clickEntry(const XPoint& cell, bool fore, bool replace) {
    const PanelContext& links = context_;
    XPoint& selection = fore ? foreSelection : backSelection;
    // A first click selects the entry and a second one on the same cell opens the picker for it.
    // replace matters only on this path, where it is handed to the picker.
    if (cell == selection) {
        if (links.openPicker) links.openPicker(cell, fore, replace, kPickerOrigin);
        return;
    }
    // ANSI art has only the eight normal colours as backgrounds.
    if (!fore && *context_.settings.ansiMode && !Palette::isAnsiBackgroundEntry(cell)) {
        context_.show("ANSI mode bkg cannot be set to color beyond first 8");
        return;
    }
    // Marker and brush are set together; with only one of them changed, the next update would drop
    // the marker.
    selection = cell;
    links.setBrush(fore, colorAt(cell));
}

void CColors::swapPositions(const XPoint& cell) {
    if (!isSet(swapPositionMark)) {
        swapPositionMark = cell;
        return;
    }
    const XPoint mark = swapPositionMark;
    // Cleared before the comparison, so that a second click on the marked cell cancels the
    // operation.
    swapPositionMark = kNone;
    if (cell == mark) return;
    list.currentPalette().swapEntries(mark, cell);
    const PanelContext& links = context_;
    // Selections stay on their cells while the colours beneath them change, so the brush has to
    // follow. If fore marks (0, 0) and that entry is swapped with (3, 1), the marker stays at (0,
    // 0) and the fore brush takes the colour that came from (3, 1).
    for (bool fore : {true, false}) {
        const XPoint& selection = fore ? foreSelection : backSelection;
        if (isSet(selection) && (selection == mark || selection == cell))
            links.setBrush(fore, colorAt(selection));
    }
}

// Changes the image, not the palette. The first click remembers a cell rather than a colour; both
// colours are read at the second click, which ends the operation even if no image is being edited.
void CColors::swapColors(const XPoint& cell) {
    if (!isSet(swapColorMark)) {
        swapColorMark = cell;
        return;
    }
    const XPoint mark = swapColorMark;
    swapColorMark = kNone;
    CArt* art = context_.editedArt();
    if (cell == mark || art == nullptr) return;
    const int count = ImageOps::replaceColor(*art, true, true, true, true, colorAt(mark), colorAt(cell));
    context_.show(ImageOps::swappedMessage(count));
}

void CColors::copyColor(const XPoint& cell) {
    if (!isSet(copySourceCell)) {
        copySourceCell = cell;
        // The palette is remembered along with the cell, so source and target may lie in different
        // palettes: mark a cell in palette 2, switch to palette 5, and the second click brings
        // over the colour from palette 2.
        copySourcePalette = list.current;
        return;
    }
    // The list may have changed between the clicks. An index outside it copies nothing, but the
    // operation still ends.
    if (copySourcePalette >= 0 && copySourcePalette < list.size()) {
        setColorAt(cell, list.palettes[static_cast<std::size_t>(copySourcePalette)].colorAt(copySourceCell));
    }
    copySourceCell = kNone;
    copySourcePalette = -1;
}

void CColors::swapPalettes() {
    CArt* art = context_.editedArt();
    // Does nothing until a source palette has been marked, or while that source is itself the
    // current palette. The mark survives a successful run, so the same source can be used again.
    if (swapSourcePalette < 0 || swapSourcePalette >= list.size() || swapSourcePalette == list.current ||
        art == nullptr) {
        return;
    }
    const Palette& source = list.palettes[static_cast<std::size_t>(swapSourcePalette)];
    // Each replacement sees the image as the earlier ones left it; all of them are one undo step.
    for (const auto& [from, to] : list.currentPalette().remapPairsFrom(source)) {
        ImageOps::replaceColor(*art, true, false, true, true, from, to);
    }
    ImageOps::completeAction(*art);
}

bool CColors::input(const XCommand& command) {
    if (isHidden()) return false;
    CArt* art = context_.editedArt();
    // These commands carry no cell and therefore work wherever the pointer is. They count as
    // handled even when there is no image to act on.
    switch (command.id) {
        case Cmd::pal_organize:
            list.currentPalette().organize();
            return true;
        case Cmd::pal_extract:
            // The new palette comes first, so the extracted colours go into it and the previous
            // palette keeps its own. Without an image it is still created.
            newPalette();
            if (art != nullptr) list.currentPalette().extractColors(*art);
            return true;
        case Cmd::pal_purge:
            if (art != nullptr) list.currentPalette().purge(*art);
            return true;
        case Cmd::pal_set_swap:
            swapSourcePalette = list.current;
            return true;
        case Cmd::pal_swap:
            swapPalettes();
            return true;
        default:
            break;
    }
    if (!command.isMouse()) return false;
    const XPoint cell = screenToLocal({command.x, command.y});
    if (!contains(cell.x, cell.y)) return false;
    switch (command.id) {
        case Cmd::lmb:
        case Cmd::pal_swap_rep1:
        case Cmd::rmb:
        case Cmd::pal_swap_rep2: {
            // While the options are open, selecting clicks are left for others to handle; the swap
            // and copy commands below still work.
            if (context_.isOptionsOpen()) return false;
            const bool fore = command.id == Cmd::lmb || command.id == Cmd::pal_swap_rep1;
            clickEntry(cell, fore, command.id == Cmd::pal_swap_rep1 || command.id == Cmd::pal_swap_rep2);
            return true;
        }
        case Cmd::pal_swap_pos:
            swapPositions(cell);
            return true;
        case Cmd::pal_swap_col:
            swapColors(cell);
            return true;
        case Cmd::pal_copy_col:
            copyColor(cell);
            return true;
        default:
            return false;
    }
}

void CColors::update() {
    // A brush colour changed elsewhere to a colour that is not at the marked entry drops the marker.
    const PanelContext& links = context_;
    // Also drops the marker when the entry itself was changed and the brush was not.
    if (isSet(foreSelection) && colorAt(foreSelection) != links.brush(true)) foreSelection = kNone;
    if (isSet(backSelection) && colorAt(backSelection) != links.brush(false)) backSelection = kNone;
}

void CColors::draw() {
    const Palette& palette = list.currentPalette();
    for (int x = 0; x < Palette::kWidth; ++x) {
        for (int y = 0; y < Palette::kHeight; ++y) {
            setBack(x, y, palette.at(x, y), BLEND_SET);
            setGlyph(x, y, ' ');
        }
    }
    auto mark = [&](const XPoint& at, int glyph) {
        // Ink contrasts with the entry: brightness 200 gives black, 90 gives white.
        const XColor ink = colorAt(at).brightness() > 127.0f ? colorBlack : colorWhite;
        putGlyph(at.x, at.y, glyph, ink);
    };
    // Two letters on one cell would overwrite each other, so a shared entry gets its own sign.
    if (isSet(foreSelection) && foreSelection == backSelection) {
        mark(foreSelection, 'x');
    } else {
        if (isSet(foreSelection)) mark(foreSelection, 'f');
        if (isSet(backSelection)) mark(backSelection, 'b');
    }
}
