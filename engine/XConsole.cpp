/*
 * Gives consoles their place in the tree and the cell operations that fill, print on and compose
 * them. Construction links a console into its parent, which computes its position, then finds the
 * root and registers a z-level there; destruction undoes this, children first. Positions are
 * cached, so a change of offset has to go through updatePositions(), which also refreshes the
 * subtree. The print variants share one layout routine that draws through putGlyph() with the
 * console's current colours. Composition goes through blit(), while commands, updates and drawing
 * pass down the child list until a hidden console stops them.
 */
#include "engine/XConsole.h"

#include <algorithm>
#include <utility>

#include "engine/XFonts.h"
#include "engine/XRenderer.h"
#include "engine/XRoot.h"
#include "engine/XSurface.h"

namespace {

std::function<void(XConsole*)> gDestroyListener;
// While set, destructors skip the root's unregister() as well as the listener.
bool gShuttingDown = false;

// Floor division: screen points left of or above a console belong to its cell -1, not 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool isColorCodeStart(char c) { return c == '`'; }

// Visible characters of text[from, to): everything but backquoted colour codes.
int visibleLength(const std::string& text, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (isColorCodeStart(text[i])) {
            std::size_t close = text.find('`', i + 1);
            if (close == std::string::npos || close >= to) break;
            i = close;
        } else {
            ++n;
        }
    }
    return n;
}

// Index in text just after `count` visible characters counted from `from` (codes in between skipped).
std::size_t indexAfterVisible(const std::string& text, std::size_t from, std::size_t to, int count) {
    std::size_t i = from;
    while (i < to && count > 0) {
        if (isColorCodeStart(text[i])) {
            std::size_t close = text.find('`', i + 1);
            if (close == std::string::npos || close >= to) return to;
            i = close + 1;
        } else {
            ++i;
            --count;
        }
    }
    return i;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

XColor XConsole::inlineColors[XConsole::kInlineColors];

void XConsole::setDestroyListener(std::function<void(XConsole*)> listener) {
    gDestroyListener = std::move(listener);
}
void XConsole::setShuttingDown(bool b) { gShuttingDown = b; }

// root_ stays null here, so children built under the root find it by a cast instead of by copying
// this field.
XConsole::XConsole(int width, int height) : root_(nullptr) {
    cells.resize(width, height, XCell::blank(0));
    fontType = XGlyphLayout::typeOf(0);
}

XConsole::XConsole(XConsole* parentConsole, int width, int height, int x, int y, int slot, bool isHidden,
                   int level)
    : fontSlot(slot), offset{x, y}, hidden(isHidden) {
    fontType = XGlyphLayout::typeOf(slot);
    cells.resize(width, height, XCell::blank(slot));
    if (parentConsole == nullptr) {
        position = offset;
        return;
    }
    parentConsole->addSubconsole(this);
    // The root's own root_ is null, so a direct child gets it from the cast and deeper consoles
    // copy their parent's. Under a parent that belongs to no root this stays null and no level is
    // registered.
    root_ = parentConsole->root_ != nullptr ? parentConsole->root_ : dynamic_cast<XRoot*>(parentConsole);
    if (root_ != nullptr) {
        // An explicit level wins. Otherwise a console whose parent is at level 2 goes to level 3,
        // and one whose parent has no level (-1) stays unregistered.
        if (level >= 0) {
            root_->registerAt(this, level);
        } else if (parentConsole == root_) {
            root_->registerAt(this, 0);
        } else if (parentConsole->zLevel >= 0) {
            root_->registerAt(this, parentConsole->zLevel + 1);
        }
    }
}

XConsole::~XConsole() {
    // Children unlink themselves from this list as they go, so walk a copy.
    std::vector<XConsole*> children;
    children.swap(subconsoles);
    for (XConsole* child : children) {
        // Clearing the link first keeps the child's destructor from searching this console's list,
        // which the swap has already emptied.
        child->parent = nullptr;
        delete child;
    }
    if (parent != nullptr) {
        auto& list = parent->subconsoles;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // By now the derived part of this object is gone, so the listener may use the pointer only as
    // an identity or for XConsole's own fields. The flag matters when the root dies: its XRoot
    // part no longer exists while its children are deleted from here, and unregister() must not be
    // called on it.
    if (!gShuttingDown) {
        if (gDestroyListener) gDestroyListener(this);
        if (root_ != nullptr && zLevel >= 0) root_->unregister(this);
    }
}

void XConsole::resize(int width, int height) {
    cells.resize(width, height, XCell::blank(fontSlot));
    // A same-size resize keeps the grid; the documented result is blank cells either way.
    cells.fill(XCell::blank(fontSlot));
}

bool XConsole::gainHoverFocus() { return true; }
void XConsole::loseHoverFocus() {}
void XConsole::inputChar(int, int) {}

bool XConsole::isVisible() const {
    for (const XConsole* c = this; c != nullptr; c = c->parent)
        if (c->hidden) return false;
    return true;
}

// A parent has to be placed before its children, since each child reads the parent's position. The
// offset is scaled by the parent's glyph span: a parent at 10 with span 2 puts a child of offset 3
// at 16.
void XConsole::updatePositions() {
    if (parent != nullptr) {
        position = {parent->position.x + offset.x * parent->spanX(),
                    parent->position.y + offset.y * parent->spanY()};
    } else if (root_ != nullptr || dynamic_cast<XRoot*>(this) != nullptr) {
        // The root is pinned to the window's origin whatever its offset; another console without a
        // parent takes its offset as base cells.
        position = dynamic_cast<XRoot*>(this) != nullptr ? XPoint{0, 0} : offset;
    } else {
        position = offset;
    }
    for (XConsole* child : subconsoles) child->updatePositions();
}

void XConsole::moveTo(int x, int y) {
    offset = {x, y};
    updatePositions();
}

// Ownership passes to this console. The child is not taken out of an earlier parent's list here,
// so it has to be detached first, or two lists would delete it.
void XConsole::addSubconsole(XConsole* child) {
    if (child == nullptr) return;
    subconsoles.push_back(child);
    child->parent = this;
    child->updatePositions();
}

// Deletes only what was really in the list; a console of another parent is left alone.
void XConsole::removeSubconsole(XConsole* child) {
    if (detachSubconsole(child) != nullptr) delete child;
}

// The caller owns the returned console. Its root, z-level and position stay as they were;
// addSubconsole() recomputes only the position.
XConsole* XConsole::detachSubconsole(XConsole* child) {
    auto it = std::find(subconsoles.begin(), subconsoles.end(), child);
    if (it == subconsoles.end()) return nullptr;
    subconsoles.erase(it);
    child->parent = nullptr;
    return child;
}

int XConsole::indexOfSubconsole(const XConsole* child) const {
    auto it = std::find(subconsoles.begin(), subconsoles.end(), child);
    return it == subconsoles.end() ? -1 : static_cast<int>(it - subconsoles.begin());
}

// The index counts positions after the child has been taken out: moving A of A, B, C to 2 gives B,
// C, A. Larger and negative indexes are clamped to the ends, and a console that is not a child is
// ignored.
void XConsole::moveSubconsole(XConsole* child, int index) {
    int from = indexOfSubconsole(child);
    if (from < 0) return;
    subconsoles.erase(subconsoles.begin() + from);
    index = std::clamp(index, 0, static_cast<int>(subconsoles.size()));
    subconsoles.insert(subconsoles.begin() + index, child);
}

// Points outside give coordinates below 0 or past the size, which containsScreenPoint() relies on:
// at position 4 with span 2, base cell 3 becomes -1 and not 0.
XPoint XConsole::screenToLocal(const XPoint& p) const {
    return {floorDiv(p.x - position.x, spanX()), floorDiv(p.y - position.y, spanY())};
}

// Gives the top-left base cell of the local cell, so with a span above 1 a round trip through
// screenToLocal() and back can land on a different base cell.
XPoint XConsole::localToScreen(const XPoint& p) const {
    return {p.x * spanX() + position.x, p.y * spanY() + position.y};
}

bool XConsole::containsScreenPoint(const XPoint& p) const {
    XPoint local = screenToLocal(p);
    return contains(local.x, local.y);
}

XRect XConsole::getScreenRect() const {
    return {position.x, position.y, getWidth() * spanX(), getHeight() * spanY()};
}

void XConsole::clear() { cells.fill(XCell::blank(fontSlot)); }

void XConsole::clearGlyphs() {
    for (std::size_t i = 0; i < cells.size(); ++i) cells.at(i).setGlyph(32);
}

void XConsole::clearSpan(int x, int y, int n) {
    for (int i = 0; i < n; ++i) cells(x + i, y).setGlyph(32);
}

void XConsole::setBack(int x, int y, const XColor& c, int mode) {
    cells(x, y).back.blend(c, mode == BLEND_DEFAULT ? backMode : mode);
}

// Reads the current colours at each call, which is how the colour codes met by printText() affect
// the characters after them.
void XConsole::putGlyph(int x, int y, int g) {
    XCell& cell = cells(x, y);
    cell.setGlyph(g);
    cell.fore = foreColor;
    cell.back.blend(backColor, backMode);
}

void XConsole::putGlyph(int x, int y, int g, const XColor& fore) {
    XCell& cell = cells(x, y);
    cell.setGlyph(g);
    cell.fore = fore;
}

void XConsole::putGlyph(int x, int y, int g, const XColor& fore, const XColor& back, int mode) {
    XCell& cell = cells(x, y);
    cell.setGlyph(g);
    cell.fore = fore;
    cell.back.blend(back, mode);
}

// Assigns without blending, so the cells hold exactly the colour given. makeTransparent() needs
// this because blit() tests for equality with the key colour.
void XConsole::fillBack(const XColor& c) {
    for (std::size_t i = 0; i < cells.size(); ++i) cells.at(i).back = c;
}

void XConsole::fillBackRect(const XRect& r, const XColor& c) {
    for (int x = r.x; x < r.x + r.width; ++x)
        for (int y = r.y; y < r.y + r.height; ++y) cells(x, y).back = c;
}

void XConsole::fillForeRow(int x, int y, int n, const XColor& c) {
    for (int i = 0; i < n; ++i) cells(x + i, y).fore = c;
}

void XConsole::fillForeColumn(int x, int y, int n, const XColor& c) {
    for (int i = 0; i < n; ++i) cells(x, y + i).fore = c;
}

void XConsole::fillBackRow(int x, int y, int n, const XColor& c) {
    for (int i = 0; i < n; ++i) cells(x + i, y).back = c;
}

void XConsole::makeTransparent() { fillBack(colorKey); }

void XConsole::makeTransparentRect(const XRect& r) { fillBackRect(r, colorKey); }

// The edges leave out the corners, and the inside is not touched. In a console one cell wide or
// high the sides fall on the same cells and the later write wins, so a single cell ends up with
// bottomRight.
void XConsole::drawFrame(const XColor& fore, const XColor& back, int topLeft, int topRight, int bottomLeft,
                         int bottomRight, int left, int right, int top, int bottom) {
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0) return;
    for (int y = 1; y < h - 1; ++y) {
        putGlyph(0, y, left, fore, back, BLEND_SET);
        putGlyph(w - 1, y, right, fore, back, BLEND_SET);
    }
    for (int x = 1; x < w - 1; ++x) {
        putGlyph(x, 0, top, fore, back, BLEND_SET);
        putGlyph(x, h - 1, bottom, fore, back, BLEND_SET);
    }
    putGlyph(0, 0, topLeft, fore, back, BLEND_SET);
    putGlyph(w - 1, 0, topRight, fore, back, BLEND_SET);
    putGlyph(0, h - 1, bottomLeft, fore, back, BLEND_SET);
    putGlyph(w - 1, h - 1, bottomRight, fore, back, BLEND_SET);
}

// Swaps whole cells, colours included, up to the middle: with width 5, columns 0 and 4 then 1 and
// 3 change places and column 2 stays. The glyphs themselves are not mirrored.
void XConsole::flipHorizontal() {
    const int w = getWidth();
    for (int x = 0; x < w / 2; ++x)
        for (int y = 0; y < getHeight(); ++y) std::swap(cells(x, y), cells(w - 1 - x, y));
}

void XConsole::flipVertical() {
    const int h = getHeight();
    for (int x = 0; x < getWidth(); ++x)
        for (int y = 0; y < h / 2; ++y) std::swap(cells(x, y), cells(x, h - 1 - y));
}

int XConsole::print(int x, int y, const std::string& text) {
    return printText(x, y, 0, 0, alignment, text, false, true);
}

int XConsole::print(int x, int y, int align, const std::string& text) {
    return printText(x, y, 0, 0, align, text, false, true);
}

int XConsole::printWrapped(int x, int y, int width, int height, const std::string& text) {
    return printText(x, y, width, height, alignment, text, true, true);
}

int XConsole::printWrapped(int x, int y, int width, int height, int align, const std::string& text) {
    return printText(x, y, width, height, align, text, true, true);
}

// Runs the same layout as printWrapped() with drawing off, so the row count matches what that call
// would use with the current alignment.
int XConsole::measureWrapped(int x, int y, int width, int height, const std::string& text) {
    return printText(x, y, width, height, alignment, text, true, false);
}

// Each pass of the loop lays out one row: it takes the text up to the next newline, shortens it at
// a blank if it is too wide, aligns it, then walks its characters to apply codes and draw. The
// colours are saved first because the x code returns to them.
int XConsole::printText(int x, int y, int w, int h, int align, const std::string& text, bool wrap,
                        bool drawIt) {
    const XColor savedFore = foreColor;
    const XColor savedBack = backColor;
    const int savedMode = backMode;
    const int width = getWidth();
    const int height = getHeight();
    if (x >= width || y >= height) return 0;

    if (h == 0) h = height - y;
    // A zero width means all the room the alignment has: from x to the right edge, the whole
    // console when centred, or columns 0 to x when right-aligned.
    if (w == 0) w = align == ALIGN_LEFT ? width - x : (align == ALIGN_CENTER ? width : x + 1);
    int lastRow = height - 1;
    if (h > 0) lastRow = std::min(lastRow, y + h - 1);
    int leftCol = 0;
    int rightCol = 0;
    if (align == ALIGN_CENTER) {
        // Centred at x = 10 with w = 6 the limits are 7 and 13; right-aligned at 10 with w = 4
        // they are 7 and 10.
        leftCol = std::max(0, x - w / 2);
        rightCol = std::min(width - 1, x + w / 2);
    } else if (align == ALIGN_RIGHT) {
        leftCol = std::max(0, x - w + 1);
        rightCol = std::min(width - 1, x);
    } else {
        leftCol = std::max(0, x);
        rightCol = std::min(width - 1, x + w - 1);
    }
    auto startColumn = [&](int length) {
        return align == ALIGN_CENTER ? x - length / 2 : (align == ALIGN_RIGHT ? x - length + 1 : x);
    };

    int row = y;
    std::size_t pos = 0;
    const std::size_t size = text.size();
    while (true) {
        std::size_t lineEnd = text.find('\n', pos);
        if (lineEnd == std::string::npos) lineEnd = size;
        int length = visibleLength(text, pos, lineEnd);
        int start = startColumn(length);
        bool hardBreak = false;

        // The row at lastRow is never wrapped, as there is no row below to take the rest, and a
        // line wholly outside the limits is left as it is.
        const bool overlaps = start <= rightCol && start + length - 1 >= leftCol;
        if (row >= y && row <= lastRow && overlaps && wrap && row < lastRow &&
            (start < leftCol || start + length - 1 > rightCol)) {
            int keep = -1;
            if (start < leftCol) {
                int overshoot = leftCol - start;
                // Centred text loses only half of each removed character on the left side, so the
                // excess counts twice. With x = 10, limit 7 and length 10, the start is 5, the
                // overshoot 2 becomes 4, and the 6 characters kept start at column 7.
                if (align == ALIGN_CENTER) overshoot *= 2;
                keep = length - overshoot;
            } else {
                keep = rightCol + 1 - start;
            }
            if (keep > 0 && keep < length) {
                std::size_t brk = indexAfterVisible(text, pos, lineEnd, keep);
                // The search starts at the first character that does not fit, so a blank just
                // after a full row counts as a break. "hello world" with room for 7 goes back from
                // index 7 to the blank at 5. A blank at pos itself is not accepted, as the row
                // would be empty.
                std::size_t i = brk;
                while (i > pos && !isBlank(text[i])) --i;
                if (i > pos) {
                    lineEnd = i;
                } else {
                    // A word longer than the row is cut where the room ends. Since keep is above
                    // 0, the cut lies past pos and the loop advances.
                    lineEnd = brk;
                    hardBreak = true;
                }
                // The shorter line has to be aligned again, since centred and right-aligned starts
                // depend on its length.
                length = visibleLength(text, pos, lineEnd);
                start = startColumn(length);
            }
        }

        if (row >= 0 && row < height) {
            int col = start;
            for (std::size_t i = pos; i < lineEnd; ++i) {
                const char ch = text[i];
                if (isColorCodeStart(ch)) {
                    std::size_t close = text.find('`', i + 1);
                    if (close == std::string::npos || close > lineEnd) close = lineEnd;
                    const std::string body = text.substr(i + 1, close - i - 1);
                    if (body == "x") {
                        foreColor = savedFore;
                        backColor = savedBack;
                        backMode = savedMode;
                    } else if (body.size() >= 2 && body[1] >= '0' && body[1] <= '9') {
                        int n = 0;
                        // The cap keeps a long run of digits from overflowing the int while still
                        // leaving it out of range: "f3" picks slot 3, "f12" gives 12 and is
                        // ignored.
                        for (std::size_t k = 1; k < body.size() && body[k] >= '0' && body[k] <= '9'; ++k)
                            n = std::min(n * 10 + (body[k] - '0'), 1000);
                        // Numbers outside the ten slots leave the colour as it is.
                        if (n < kInlineColors) {
                            if (body[0] == 'f') {
                                foreColor = inlineColors[n];
                            } else {
                                backColor = inlineColors[n];
                                backMode = BLEND_SET;
                            }
                        }
                    }
                    // The loop's own increment then steps past the closing backquote.
                    i = close;
                    continue;
                }
                // Characters left of the limit or outside the console still use up a column, so
                // the rest stay aligned. rightCol steers wrapping only; it does not cut the
                // drawing.
                if (col >= leftCol && col >= 0 && col < width && drawIt) {
                    // Without the cast, bytes above 127 would become negative glyph numbers where
                    // char is signed.
                    putGlyph(col, row, static_cast<unsigned char>(ch));
                }
                ++col;
            }
        }

        if (lineEnd >= size) break;
        // A newline or the blank at a break is dropped, while after a cut word the next row starts
        // with the very character that did not fit.
        pos = hardBreak ? lineEnd : lineEnd + 1;
        if (row + 1 >= height || row + 1 >= y + h) break;
        ++row;
    }
    // Empty text counts as one row, and a newline at the end adds one: "a\n" gives 2 if the height
    // allows.
    return row - y + 1;
}

void XConsole::blit(XGrid<XCell>& dest, int dx, int dy) const {
    blit(dest, dx, dy, XRect(0, 0, getWidth(), getHeight()));
}

void XConsole::blit(XGrid<XCell>& dest, int dx, int dy, const XRect& source) const {
    XRect src = source;
    if (dx < 0) {
        // Parts left of or above the destination are cut from the source: a 10-wide source at dx =
        // -3 starts at its column 3 with width 7.
        src.x -= dx;
        src.width += dx;
        dx = 0;
    }
    if (dy < 0) {
        src.y -= dy;
        src.height += dy;
        dy = 0;
    }
    src.width = std::min(src.width, dest.width() - dx);
    src.height = std::min(src.height, dest.height() - dy);
    src.width = std::min(src.width, getWidth() - src.x);
    src.height = std::min(src.height, getHeight() - src.y);
    if (src.width <= 0 || src.height <= 0 || src.x < 0 || src.y < 0) return;
    const bool opaque = foreAlpha == 1.0f && backAlpha == 1.0f;
    for (int x = 0; x < src.width; ++x) {
        for (int y = 0; y < src.height; ++y) {
            const XCell& s = cells(src.x + x, src.y + y);
            if (s.back == colorKey) continue;
            XCell& d = dest(dx + x, dy + y);
            if (opaque) {
                d = s;
                continue;
            }
            // The background comes first because the glyph cases below start from or fade to the
            // new d.back.
            d.back.lerp(s.back, backAlpha);
            // A blank source cell covers what is below, so the old glyph fades toward the source's
            // background.
            if (s.glyph == 32) {
                d.fore.lerp(s.back, backAlpha);
            } else if (d.glyph == 32) {
                d.glyph = s.glyph;
                // Starting from the background colour makes the glyph emerge gradually as
                // foreAlpha grows.
                d.fore = d.back;
                d.fore.lerp(s.fore, foreAlpha);
            } else if (d.glyph == s.glyph) {
                d.fore.lerp(s.fore, foreAlpha);
            } else if (foreAlpha < 0.5f) {
                d.fore.lerp(d.back, 2.0f * foreAlpha);
            } else {
                d.glyph = s.glyph;
                d.fore = d.back;
                d.fore.lerp(s.fore, (foreAlpha - 0.5f) * 2.0f);
            }
        }
    }
}

// Stops at the first child that accepts the command. False means that none did, or that this
// console is hidden.
bool XConsole::offerToSubconsoles(const XCommand& command) {
    if (hidden) return false;
    // A handler may add or remove consoles; index from the back and re-check the size each time.
    for (int i = static_cast<int>(subconsoles.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(subconsoles.size())) continue;
        XConsole* child = subconsoles[static_cast<std::size_t>(i)];
        if (command.isMouse() && child->zLevel != 0 && !child->containsScreenPoint({command.x, command.y}))
            continue;
        if (child->input(command)) return true;
    }
    return false;
}

void XConsole::updateSubconsoles() {
    if (hidden) return;
    // Indexing stays valid if an update() adds a console and the vector reallocates; a child
    // appended that way is updated in the same pass.
    for (std::size_t i = 0; i < subconsoles.size(); ++i) subconsoles[i]->update();
}

void XConsole::drawSubconsoles() {
    if (hidden) return;
    for (std::size_t i = 0; i < subconsoles.size(); ++i) subconsoles[i]->draw();
}

bool XConsole::renderToPng(const std::string& name) const {
    const XFonts* fonts = XFonts::instance();
    // Without a font set the size is computed for 6 x 12 pixel glyphs, so 80 x 50 cells of span 1
    // make a picture of 480 x 600.
    const int cw = fonts != nullptr ? fonts->glyphWidth() : 6;
    const int ch = fonts != nullptr ? fonts->glyphHeight() : 12;
    XSurface surface;
    if (!surface.create(getWidth() * spanX() * cw, getHeight() * spanY() * ch, true)) return false;
    XRenderer renderer;
    renderer.render(*this, surface.get(), {0, 0});
    return surface.save(name + ".png") == 0;
}
