// CButtonList: the modal list of names the options menu opens on its Skin, Font or Palette row: a
// framed column of entries, the current name in the title colour. While it is open only the modal
// commands reach the program; a choice, a right click, Escape or the mouse leaving the list closes it.
// A list longer than fits between its row and the bottom of the window keeps that height and scrolls
// with the wheel, starting with the current name in view; arrows on the frame's right side show
// that more names lie above or below.
// Ownership: a child of the menu, which destroys it once it is closed; owns its entries; borrows the
// row that opened it (owner), which the menu keeps alive as long.
// Coordinates: the menu's cells; entries at (1, 1 + visible index).
// Errors: a key without names logs an ERROR and leaves the list empty. Threading: main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Console.h"

class COptions;
class CButtonListOption;
class CButtonOptionText;

class CButtonList : public Console {
public:
    static constexpr int kWidth = 17;

    CButtonList(COptions& menu, CButtonOptionText& owner, int x, int y);
    ~CButtonList() override;

    bool input(const XCommand& command) override;
    void update() override;

    // Takes the entry's name for the owner row and its setting, then closes.
    void choose(const CButtonListOption& entry);
    // Restores the command state and hides; the menu destroys the list afterwards.
    void close();
    bool closed() const { return closed_; }

    // The first name shown and how many fit.
    int scroll() const { return scroll_; }
    int visibleRows() const { return getHeight() - 2; }
    const std::vector<CButtonListOption*>& entries() const { return entries_; }

    int configKey;
    CButtonOptionText& owner;

private:
    void scrollTo(int first);

    COptions& menu_;
    std::vector<CButtonListOption*> entries_;  // child consoles, one per name in list order
    int scroll_ = 0;
    bool closed_ = false;
};
