// XConsole: a rectangle of cells drawn with one glyph layout, the node type of the console tree.
// Owns its cells and its subconsoles (a console built with a parent is owned by it and must come from
// new); the root console owns the whole tree. Destroying a console deletes its subtree, takes it out of
// its parent's list and out of the root's z-levels.
// Coordinates: the console's own cells, origin top-left; offset is in the parent's cells, position in
// base cells of the window (one base cell = one glyph of the window's font set).
// Errors: none reported; drawing calls do not check bounds (callers stay inside the grid) except the
// print family, which clips to the console.
// Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/XCell.h"
#include "engine/XColor.h"
#include "engine/XCommandMgr.h"
#include "engine/XGrid.h"
#include "engine/XPoint.h"

class XRoot;

class XConsole {
public:
    enum Alignment : std::int32_t { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
    static constexpr int kInlineColors = 10;

    // zLevel -1 chooses the level automatically: 0 under the root, else one above the parent's.
    XConsole(XConsole* parent, int width, int height, int x, int y, int fontSlot = 0, bool hidden = false,
             int zLevel = -1);
    XConsole(const XConsole&) = delete;
    XConsole& operator=(const XConsole&) = delete;

    // Virtual operations, in their fixed slot order.
    virtual ~XConsole();
    virtual void resize(int width, int height);
    virtual bool gainHoverFocus();
    virtual void loseHoverFocus();
    virtual bool input(const XCommand& command) = 0;
    virtual void inputChar(int code, int charClass);
    virtual void update() = 0;
    virtual void draw() = 0;

    // Tree and geometry.
    int getWidth() const { return cells.width(); }
    int getHeight() const { return cells.height(); }
    void setHidden(bool b) { hidden = b; }
    bool isHidden() const { return hidden; }
    // Neither this console nor any ancestor is hidden.
    bool isVisible() const;
    void moveTo(int x, int y);
    void addSubconsole(XConsole* child);
    void removeSubconsole(XConsole* child);
    XConsole* detachSubconsole(XConsole* child);
    int indexOfSubconsole(const XConsole* child) const;
    void moveSubconsole(XConsole* child, int index);
    XPoint screenToLocal(const XPoint& p) const;
    XPoint localToScreen(const XPoint& p) const;
    bool contains(int x, int y) const { return x >= 0 && x < getWidth() && y >= 0 && y < getHeight(); }
    bool containsScreenPoint(const XPoint& p) const;
    XRect getScreenRect() const;
    int spanX() const { return XGlyphLayout::spanX(fontType); }
    int spanY() const { return XGlyphLayout::spanY(fontType); }
    XConsole* getParent() const { return parent; }
    XRoot* getRoot() const { return root_; }
    const std::vector<XConsole*>& getSubconsoles() const { return subconsoles; }
    int getZLevel() const { return zLevel; }
    XPoint getPosition() const { return position; }
    XPoint getOffset() const { return offset; }
    int getFontSlot() const { return fontSlot; }
    int getFontType() const { return fontType; }

    // Drawing calls; mode is a background blend mode (BLEND_DEFAULT = this console's backMode).
    void setForeColor(const XColor& c) { foreColor = c; }
    void setBackColor(const XColor& c) { backColor = c; }
    void setBackMode(int mode) { backMode = mode; }
    void setAlignment(int a) { alignment = a; }
    void clear();
    void clearGlyphs();
    void clearSpan(int x, int y, int n);
    void setGlyph(int x, int y, int g) { cells(x, y).setGlyph(g); }
    void setFore(int x, int y, const XColor& c) { cells(x, y).fore = c; }
    void setForeRed(int x, int y, std::uint8_t v) { cells(x, y).fore.r = v; }
    void setForeGreen(int x, int y, std::uint8_t v) { cells(x, y).fore.g = v; }
    void setForeBlue(int x, int y, std::uint8_t v) { cells(x, y).fore.b = v; }
    void setBackRed(int x, int y, std::uint8_t v) { cells(x, y).back.r = v; }
    void setBackGreen(int x, int y, std::uint8_t v) { cells(x, y).back.g = v; }
    void setBackBlue(int x, int y, std::uint8_t v) { cells(x, y).back.b = v; }
    void setBack(int x, int y, const XColor& c, int mode = BLEND_DEFAULT);
    void putGlyph(int x, int y, int g);
    void putGlyph(int x, int y, int g, const XColor& fore);
    void putGlyph(int x, int y, int g, const XColor& fore, const XColor& back, int mode);
    void putCell(int x, int y, const XCell& cell) { cells(x, y) = cell; }
    int getGlyph(int x, int y) const { return cells(x, y).glyph; }
    XColor getFore(int x, int y) const { return cells(x, y).fore; }
    XColor getBack(int x, int y) const { return cells(x, y).back; }
    const XCell& getCell(int x, int y) const { return cells(x, y); }
    void fillBack(const XColor& c);
    void fillBackRect(const XRect& r, const XColor& c);
    void fillForeRow(int x, int y, int n, const XColor& c);
    void fillForeColumn(int x, int y, int n, const XColor& c);
    void fillBackRow(int x, int y, int n, const XColor& c);
    void makeTransparent();
    void makeTransparentRect(const XRect& r);
    void drawFrame(const XColor& fore, const XColor& back, int topLeft, int topRight, int bottomLeft,
                   int bottomRight, int left, int right, int top, int bottom);
    void flipHorizontal();
    void flipVertical();

    // Text. Backquoted colour codes: `x` restores the call's starting colours, `fN` sets the fore
    // colour to inline colour N, any other letter + N the back colour (mode BLEND_SET). Codes take no
    // column and their colours stay in force after the call. Returns the rows used.
    int print(int x, int y, const std::string& text);
    int print(int x, int y, int align, const std::string& text);
    int printWrapped(int x, int y, int width, int height, const std::string& text);
    int printWrapped(int x, int y, int width, int height, int align, const std::string& text);
    int measureWrapped(int x, int y, int width, int height, const std::string& text);

    // Copies or blends this console's cells into grid at (dx, dy); cells keyed transparent are skipped.
    void blit(XGrid<XCell>& dest, int dx, int dy) const;
    void blit(XGrid<XCell>& dest, int dx, int dy, const XRect& source) const;
    // Pixel size of the picture renderToPng() makes with the current font set. In 64 bits: a big
    // image at a big font passes what an int holds.
    struct PictureSize {
        std::int64_t width = 0;
        std::int64_t height = 0;
    };
    PictureSize pictureSize() const;
    // The same for width x height cells of a font slot's layout.
    static PictureSize pictureSize(std::int64_t width, std::int64_t height, int fontSlot);
    // Renders this console's own cells off screen with the current font set and writes name + ".png".
    // A picture XSurface refuses is not rendered (false, the reason as SDL's error text).
    bool renderToPng(const std::string& name) const;

    // The ten inline colours of print colour codes.
    static XColor inlineColors[kInlineColors];
    // Called with every console being destroyed (the cursor drops its hover target with it).
    static void setDestroyListener(std::function<void(XConsole*)> listener);
    // Set while the engine tears the tree down; destructors then skip the listener.
    static void setShuttingDown(bool b);

    // Fields, in their documented order.
    XConsole* parent = nullptr;
    XGrid<XCell> cells;
    std::int32_t fontSlot = 0;
    std::int32_t fontType = XGlyphLayout::_STANDARD;  // taken from the slot's layout at construction
    XPoint offset{0, 0};                              // parent cells
    XPoint position{0, 0};                            // base cells
    XColor foreColor = colorWhite;
    XColor backColor = colorBlack;
    std::int32_t backMode = BLEND_NONE;
    std::int32_t alignment = ALIGN_LEFT;
    float foreAlpha = 1.0f;              // opacity of glyphs when composed, 0.0-1.0
    float backAlpha = 1.0f;              // opacity of backgrounds when composed, 0.0-1.0
    std::vector<XConsole*> subconsoles;  // owned; later entries get input first and compose on top
    bool hidden = false;
    std::int32_t zLevel = -1;
    // Cells whose back is the key colour let the consoles below show through when composed. Consoles
    // that show colours as values (palettes, colour pickers, brush colours) turn it off, so that the
    // key colour itself is shown as the colour it is.
    bool keyTransparent = true;
    // Descendants are composed only inside this console's rectangle. A view that shows a larger
    // console through itself (the canvas and its image) sets it, so that whatever part of the child
    // lies outside the view never covers the consoles beside it, whatever their z-levels.
    bool clipsSubconsoles = false;

protected:
    // For the root, which is its own root and never registers in a level.
    explicit XConsole(int width, int height);

    // The default tree behaviour of interface consoles: commands to the children from last to first
    // (mouse commands only to level-0 children or children under the pointer), then update and draw
    // first to last. Nothing happens while this console is hidden.
    bool offerToSubconsoles(const XCommand& command);
    void updateSubconsoles();
    void drawSubconsoles();

private:
    int printText(int x, int y, int w, int h, int align, const std::string& text, bool wrap, bool draw);
    void updatePositions();

    XRoot* root_ = nullptr;
};
