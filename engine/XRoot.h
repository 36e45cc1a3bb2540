// XRoot: the root console, the size of the window in base cells at (0, 0) with font slot 0. It keeps
// the z-level draw lists of the whole tree and composes every visible console into its own cells each
// frame, recording per root cell which console wrote it and which part of a multi-cell glyph it shows.
// Owns the tree (through XConsole) and borrows the consoles listed in its levels.
// Errors: none. Threading: main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/XConsole.h"

struct XCellOwner {
    std::int32_t pass = 0;      // composePass of the composition that wrote the cell
    std::int32_t subCell = 0;   // part of a multi-cell glyph: x + span x * y within the glyph
    std::int32_t fontType = 0;  // font type of the owner's layout
    XConsole* owner = nullptr;
};

class XRoot : public XConsole {
public:
    static constexpr std::int32_t kPassWrap = 100001;

    XRoot(int width, int height);
    ~XRoot() override;

    // Offers the command to the tree, then to the engine's own commands.
    bool input(const XCommand& command) override;
    void update() override;
    void draw() override;
    void resize(int width, int height) override;

    // Lays every visible console over the root's cells: higher levels on top of lower ones, later
    // consoles of a level on top of earlier ones, with transparency and the consoles' alphas. A console
    // below an ancestor that clips its subconsoles is laid only inside that ancestor's rectangle.
    void compose();
    // The console the pointer's base cell hovers, or nullptr.
    XConsole* findHoverTarget(const XPoint& p);

    // Handles engine commands that no console consumed; true = consumed.
    void setEngineCommandHandler(std::function<bool(const XCommand&)> handler) {
        engineCommands_ = std::move(handler);
    }

    void registerAt(XConsole* console, int level);
    void unregister(XConsole* console);

    std::int32_t composePass = 0;
    XGrid<XCellOwner> cellOwners;
    std::vector<std::vector<XConsole*>> zLevels;

private:
    XConsole* hoverSearch(XConsole* console, const XPoint& p);
    void composeConsole(XConsole* c);

    std::function<bool(const XCommand&)> engineCommands_;
};
