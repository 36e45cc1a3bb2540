/*
 * Flattens the tree of consoles into one grid of cells and finds the console under the pointer.
 * Consoles enter the per-level lists through registerAt and leave through unregister; compose
 * walks these lists from the topmost console down and merges each one beneath what is already in
 * the cell. A pass number stamped on each written cell tells this frame's content from the last
 * one's, so nothing is cleared between frames. Hover search follows the tree instead of the level
 * lists.
 */
#include "engine/XRoot.h"

#include <algorithm>

XRoot::XRoot(int width, int height) : XConsole(width, height) {
    fontSlot = 0;
    foreColor = colorWhite;
    backColor = colorBlack;
    cellOwners.resize(width, height, XCellOwner{});
}

XRoot::~XRoot() {
    // The subtree goes here, while the level lists its consoles unregister from still exist.
    while (!subconsoles.empty()) removeSubconsole(subconsoles.back());
}

bool XRoot::input(const XCommand& command) {
    if (offerToSubconsoles(command)) return true;
    return engineCommands_ ? engineCommands_(command) : false;
}

void XRoot::update() { updateSubconsoles(); }
void XRoot::draw() { drawSubconsoles(); }

void XRoot::resize(int width, int height) {
    XConsole::resize(width, height);
    cellOwners.resize(width, height, XCellOwner{});
    // Old owners belong to the former layout. Pass 0 marks a cell as unwritten, since compose
    // raises composePass to at least 1 before using it.
    cellOwners.fill(XCellOwner{});
}

void XRoot::registerAt(XConsole* console, int level) {
    // Level 3 with one list present grows zLevels to four. The level must not be negative, and a
    // console already listed elsewhere is not taken out of that list here.
    if (static_cast<int>(zLevels.size()) <= level) zLevels.resize(static_cast<std::size_t>(level) + 1);
    zLevels[static_cast<std::size_t>(level)].push_back(console);
    console->zLevel = level;
}

void XRoot::unregister(XConsole* console) {
    if (console->zLevel < 0 || console->zLevel >= static_cast<int>(zLevels.size())) return;
    auto& list = zLevels[static_cast<std::size_t>(console->zLevel)];
    // Erasing keeps the order of the remaining consoles, which is their stacking order within the
    // level.
    list.erase(std::remove(list.begin(), list.end(), console), list.end());
}

void XRoot::compose() {
    if (++composePass >= kPassWrap) {
        // Restarting at 1 without clearing the stamps would let cells from an old pass pass for
        // freshly written ones.
        for (std::size_t i = 0; i < cellOwners.size(); ++i) cellOwners.at(i).pass = 0;
        composePass = 1;
    }
    for (int level = static_cast<int>(zLevels.size()) - 1; level >= 0; --level) {
        const auto& list = zLevels[static_cast<std::size_t>(level)];
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            XConsole* c = list[static_cast<std::size_t>(i)];
            if (c->isVisible()) composeConsole(c);
        }
    }
}

void XRoot::composeConsole(XConsole* c) {
    const int sx = c->spanX();
    const int sy = c->spanY();
    const XRect r = c->getScreenRect();
    int x0 = std::max(0, r.x);
    int y0 = std::max(0, r.y);
    int x1 = std::min(getWidth(), r.x + r.width);
    int y1 = std::min(getHeight(), r.y + r.height);
    // Each clipping ancestor narrows the rectangle further, so nested clips intersect.
    for (const XConsole* a = c->parent; a != nullptr; a = a->parent) {
        if (!a->clipsSubconsoles) continue;
        const XRect clip = a->getScreenRect();
        x0 = std::max(x0, clip.x);
        y0 = std::max(y0, clip.y);
        x1 = std::min(x1, clip.x + clip.width);
        y1 = std::min(y1, clip.y + clip.height);
    }
    if (x0 >= x1 || y0 >= y1) return;
    for (int rx = x0; rx < x1; ++rx) {
        const int lx = rx - r.x;
        const int cx = lx / sx;
        for (int ry = y0; ry < y1; ++ry) {
            const int ly = ry - r.y;
            const XCell& l = c->cells(cx, ly / sy);
            if (l.back == colorKey && c->keyTransparent) continue;
            // With a span of 2 by 2, lx 3 and ly 1 read console cell (1, 0) and give part 1 + 2 *
            // 1 = 3.
            const int sub = (lx % sx) + sx * (ly % sy);
            XCellOwner& rec = cellOwners(rx, ry);
            XCell& root = cells(rx, ry);
            // The first console to reach a cell in this pass is the topmost there and is copied
            // unblended; its alphas apply once a lower console arrives.
            if (rec.pass != composePass) {
                root = l;
                rec = {composePass, sub, c->fontType, c};
                continue;
            }
            const XConsole* upper = rec.owner;
            const float a = upper->foreAlpha;
            const float b = upper->backAlpha;
            // An opaque owner stays the owner, so the consoles further down stop here as well.
            if (a == 1.0f && b == 1.0f) continue;
            const XCell u = root;
            XCell res = l;
            res.back.lerp(u.back, b);
            // A blank upper cell acts as tinted glass: the lower glyph stays, its colour drawn
            // towards the upper back colour.
            if (u.glyph == 32) {
                res.fore.lerp(u.back, b);
                if (l.glyph != 32) {
                    rec.subCell = sub;
                    rec.fontType = c->fontType;
                }
            } else if (l.glyph == 32) {
                res.fontSlot = u.fontSlot;
                res.glyph = u.glyph;
                res.fore = res.back;
                res.fore.lerp(u.fore, a);
            } else if (u.glyph == l.glyph && u.fontSlot == l.fontSlot) {
                res.fore.lerp(u.fore, a);
            } else if (a < 0.5f) {
                // A cell holds one glyph, so two different ones cross-fade through the back
                // colour. At a = 0.25 the lower glyph is half faded; at 0.75 the upper one is half
                // visible; at 0.5 neither shows, which hides the switch.
                res.fore.lerp(res.back, 2.0f * a);
                rec.subCell = sub;
                rec.fontType = c->fontType;
            } else {
                res.fontSlot = u.fontSlot;
                res.glyph = u.glyph;
                res.fore = res.back;
                res.fore.lerp(u.fore, (a - 0.5f) * 2.0f);
            }
            root = res;
            // The next console down is mixed using this console's alphas.
            rec.owner = c;
        }
    }
}

XConsole* XRoot::findHoverTarget(const XPoint& p) { return hoverSearch(this, p); }

XConsole* XRoot::hoverSearch(XConsole* console, const XPoint& p) {
    if (console->hidden) return nullptr;
    // Only consoles above level 0 are tested against their rectangle. A miss rules out the whole
    // subtree, even subconsoles that reach outside it.
    if (console->zLevel > 0 && !console->containsScreenPoint(p)) return nullptr;
    for (int i = static_cast<int>(console->subconsoles.size()) - 1; i >= 0; --i) {
        XConsole* found = hoverSearch(console->subconsoles[static_cast<std::size_t>(i)], p);
        if (found != nullptr) return found;
    }
    return console;
}
