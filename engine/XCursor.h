// XCursor: the mouse pointer in window pixels and in base cells, the console holding hover focus, and
// the optional software cursor image ("vok/cursor.png") drawn over each frame.
// Owns the cursor image and the background store (the screen pixels under the last drawn image).
// Borrows the root console (hover search), the window (warps, system cursor) and the screen surface
// handed to erase() and draw(); the engine wires them after creating the cursor.
// Coordinates: pixel position in window pixels; cell position in base cells (XCellGeometry).
// Errors: a cursor image that does not load or cannot get a background store is logged as ERROR and
// the system cursor is used instead. Threading: main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/XCellGeometry.h"
#include "engine/XPoint.h"

class XConsole;
class XRoot;

class XCursor {
public:
    static constexpr const char* kCursorFile = "vok/cursor.png";
    static constexpr std::uint32_t kFullRefreshInterval = 5000;  // ms of simulated time

    // Loads the software cursor if the file is on the virtual file system's search path.
    XCursor();
    ~XCursor();
    XCursor(const XCursor&) = delete;
    XCursor& operator=(const XCursor&) = delete;

    // The process-wide cursor, or nullptr before the engine creates it.
    static XCursor* instance();
    static void setInstance(XCursor* cursor);

    // Wiring by the engine.
    void setRoot(XRoot* root) { root_ = root; }
    void setWindow(SDL_Window* window);
    void setGeometrySource(XCellGeometrySource source) { geometry_ = std::move(source); }
    // Makes the next frame re-render every cell (clears the renderer's change detection).
    void setFullRedraw(std::function<void()> fullRedraw) { fullRedraw_ = std::move(fullRedraw); }

    // Pointer motion, and the window gaining or losing the mouse; other events are ignored.
    void handleEvent(const SDL_Event& event);
    // Pointer motion inside the window (also means the window has the mouse).
    void mouseMoved(int pixelX, int pixelY);
    // Reads the pointer from the system and updates as for a motion.
    void refreshFromSystem();
    // The window gained or lost the mouse.
    void setMouseFocus(bool inside) { mouseFocus_ = inside; }

    XPoint cellPosition() const { return XPoint{cellX_, cellY_}; }
    XPoint pixelPosition() const { return XPoint{pixelX_, pixelY_}; }
    // The pointer's pixel inside its base cell, (0,0) = the cell's top-left pixel, and the cell's size.
    XPoint pixelInCell() const {
        const XCellGeometry g = geometry();
        return XPoint{(pixelX_ - g.offsetX) - g.glyphW * cellX_, (pixelY_ - g.offsetY) - g.glyphH * cellY_};
    }
    XPoint cellSize() const { return XPoint{geometry().glyphW, geometry().glyphH}; }
    bool isInside(const XRect& r) const;
    // Moves the system pointer onto the bottom-right pixel of the base cell.
    void warpToCell(int x, int y);

    bool hasHoverFocus(const XConsole* console) const { return console != nullptr && hover_ == console; }
    XConsole* hoverFocus() const { return hover_; }
    // Clears the focus if that console holds it, without calling it (it is being destroyed).
    void dropHoverFocus(const XConsole* console);
    // Hit-tests the tree at the cell position and moves the focus if the target changed.
    void updateHoverFocus();

    void setHidden(bool hidden);
    bool isHidden() const { return hidden_; }
    bool hasSoftwareCursor() const { return image_ != nullptr; }

    // Frame steps: erase() before drawing the frame puts the saved pixels back; draw() after rendering
    // saves the pixels under the pointer and draws the image there, and every 5000 ms of simulated
    // time (now) asks for a full redraw. draw() appends every screen rectangle the two changed
    // (the erased one included) to dirty.
    void erase(SDL_Surface* screen);
    // The screen was repainted in full: the saved pixels are stale and must not be put back.
    void forgetBackground() { backgroundValid_ = false; }
    void draw(SDL_Surface* screen, std::uint32_t now, std::vector<SDL_Rect>& dirty);

private:
    XCellGeometry geometry() const { return geometry_ ? geometry_() : XCellGeometry{}; }

    int cellX_ = 0;
    int cellY_ = 0;
    int pixelX_ = 0;
    int pixelY_ = 0;
    bool hidden_ = false;
    bool mouseFocus_ = false;
    SDL_Surface* image_ = nullptr;       // software cursor, nullptr: system cursor
    SDL_Surface* background_ = nullptr;  // screen pixels under the last drawn image
    SDL_Rect backgroundRect_{0, 0, 0, 0};
    bool backgroundValid_ = false;  // the store holds what draw() covered and erase() not yet restored
    std::vector<SDL_Rect> erased_;  // restored by erase(), still to be presented
    std::uint32_t nextFullRefresh_ = 0;
    XConsole* hover_ = nullptr;

    XRoot* root_ = nullptr;
    SDL_Window* window_ = nullptr;
    XCellGeometrySource geometry_;
    std::function<void()> fullRedraw_;
};
