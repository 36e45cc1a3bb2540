/*
 * Keeps the pointer's pixel and cell position, moves hover focus between consoles and paints the
 * optional image cursor into the window surface. Motion, warps and system refreshes store a
 * position and then hit-test the root. In a frame, erase() must run before new content is rendered
 * and draw() after it, because draw() saves the finished pixels that the next erase() puts back.
 * Both hand over changed rectangles, so a partial window update also covers the spot the image
 * left.
 */
#include "engine/XCursor.h"

#include <SDL_image.h>

#include "engine/JLog.h"
#include "engine/XResourceMgr.h"
#include "engine/XRoot.h"

namespace {

XCursor* gCursor = nullptr;

// Cuts the rectangle to the surface, since a pointer near an edge hangs over it. A 32x32 image at
// (790, 590) on an 800x600 screen adds a 10x10 rectangle; one wholly outside adds nothing.
void addClipped(SDL_Surface* screen, SDL_Rect r, std::vector<SDL_Rect>& dirty) {
    const SDL_Rect bounds{0, 0, screen->w, screen->h};
    SDL_Rect clipped;
    if (SDL_IntersectRect(&r, &bounds, &clipped) == SDL_TRUE) dirty.push_back(clipped);
}

}  // namespace

XCursor::XCursor() {
    const XResourceMgr* files = XResourceMgr::instance();
    if (files == nullptr || !files->exists(kCursorFile)) return;
    SDL_Surface* loaded = IMG_Load(kCursorFile);
    if (loaded == nullptr) {
        VOK::log().error(std::string("Failed to load software cursor from source \"") + kCursorFile +
                             "\", falling back on hardware cursor!",
                         "XCursor()");
        return;
    }
    VOK::log().info(std::string("Loaded software cursor ") + kCursorFile);
    background_ = SDL_CreateRGBSurfaceWithFormat(0, loaded->w, loaded->h, 32, SDL_PIXELFORMAT_RGB888);
    if (background_ == nullptr) {
        VOK::log().error(
            "Failed to create background texture to support software cursor, falling back on hardware "
            "cursor!",
            "XCursor()");
        SDL_FreeSurface(loaded);
        return;
    }
    // image_ is set only once the store exists, so a non-null image_ implies a usable background_.
    image_ = loaded;
    backgroundRect_ = SDL_Rect{0, 0, image_->w, image_->h};
    SDL_SetColorKey(image_, SDL_TRUE, SDL_MapRGB(image_->format, 255, 0, 255));
    SDL_ShowCursor(SDL_DISABLE);
}

XCursor::~XCursor() {
    if (gCursor == this) gCursor = nullptr;
    SDL_FreeSurface(background_);
    SDL_FreeSurface(image_);
}

XCursor* XCursor::instance() { return gCursor; }
void XCursor::setInstance(XCursor* cursor) { gCursor = cursor; }

void XCursor::setWindow(SDL_Window* window) {
    window_ = window;
    mouseFocus_ = window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_FOCUS) != 0;
}

void XCursor::handleEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) {
        mouseMoved(event.motion.x, event.motion.y);
    } else if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_ENTER) mouseFocus_ = true;
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouseFocus_ = false;
    }
}

void XCursor::mouseMoved(int pixelX, int pixelY) {
    pixelX_ = pixelX;
    pixelY_ = pixelY;
    const XCellGeometry g = geometry();
    cellX_ = g.cellX(pixelX);
    cellY_ = g.cellY(pixelY);
    mouseFocus_ = true;
    updateHoverFocus();
}

void XCursor::refreshFromSystem() {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    mouseMoved(x, y);
}

bool XCursor::isInside(const XRect& r) const { return r.contains(cellX_, cellY_); }

// The position is stored before the system pointer moves, so hover focus is right at once, without
// waiting for the motion event.
void XCursor::warpToCell(int x, int y) {
    cellX_ = x;
    cellY_ = y;
    const XCellGeometry g = geometry();
    pixelX_ = g.lastPixelX(x);
    pixelY_ = g.lastPixelY(y);
    if (window_ != nullptr) SDL_WarpMouseInWindow(window_, pixelX_, pixelY_);
    updateHoverFocus();
}

void XCursor::dropHoverFocus(const XConsole* console) {
    if (hover_ == console) hover_ = nullptr;
}

void XCursor::updateHoverFocus() {
    if (root_ == nullptr) return;
    XConsole* target = root_->findHoverTarget(XPoint{cellX_, cellY_});
    if (target == hover_) return;
    if (hover_ != nullptr) {
        XConsole* old = hover_;
        // Cleared before the callback, so code run by loseHoverFocus() already finds no holder. A
        // target that then refuses focus leaves it empty and is asked again on the next update.
        hover_ = nullptr;
        old->loseHoverFocus();
    }
    if (target != nullptr && target->gainHoverFocus()) hover_ = target;
}

void XCursor::setHidden(bool hidden) {
    hidden_ = hidden;
    if (image_ != nullptr) {
        // Hidden: the next frame repaints the area under the old image. Shown: the next draw takes a
        // fresh store; whatever was saved before is stale.
        if (hidden) {
            if (fullRedraw_) fullRedraw_();
        }
        backgroundValid_ = false;
    } else {
        SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
    }
}

void XCursor::erase(SDL_Surface* screen) {
    if (hidden_ || image_ == nullptr || !backgroundValid_ || screen == nullptr) return;
    // The blit writes its clipped result into the rectangle it is given, so it gets a copy.
    SDL_Rect target = backgroundRect_;
    SDL_BlitSurface(background_, nullptr, screen, &target);
    addClipped(screen, backgroundRect_, erased_);
    backgroundValid_ = false;
}

void XCursor::draw(SDL_Surface* screen, std::uint32_t now, std::vector<SDL_Rect>& dirty) {
    // Handed over before the early return, so the erased area is still presented when the mouse
    // has left the window.
    dirty.insert(dirty.end(), erased_.begin(), erased_.end());
    erased_.clear();
    if (hidden_ || image_ == nullptr || !mouseFocus_ || screen == nullptr) return;
    backgroundRect_ = SDL_Rect{pixelX_, pixelY_, image_->w, image_->h};
    SDL_Rect source = backgroundRect_;
    SDL_BlitSurface(screen, &source, background_, nullptr);
    SDL_Rect target = backgroundRect_;
    SDL_BlitSurface(image_, nullptr, screen, &target);
    backgroundValid_ = true;
    addClipped(screen, backgroundRect_, dirty);
    // The signed difference survives wraparound: with the deadline at 0xFFFFFF00 and now at 0x10
    // it is 272, so the refresh is due.
    if (static_cast<std::int32_t>(now - nextFullRefresh_) >= 0) {
        if (fullRedraw_) fullRedraw_();
        nextFullRefresh_ = now + kFullRefreshInterval;
    }
}
