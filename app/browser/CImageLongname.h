// CImageLongname: the rest of a long entry name, shown in one row directly right of its entry, above
// everything else of the panel. Hidden until an entry asks for it; follows the entry while shown.
// Borrows the entry (which hides this console before it goes). Coordinates: the panel's cells.
// Errors: none. Threading: main thread only.
#pragma once

#include <string>

#include "engine/Console.h"

class CImages;
class CPathButton;

class CImageLongname : public Console {
public:
    static constexpr int kZLevel = 20;

    explicit CImageLongname(CImages* panel);

    void showFor(CPathButton* entry, const std::string& text);
    void hide();
    CPathButton* entry() const { return entry_; }
    const std::string& text() const { return text_; }

    bool input(const XCommand&) override { return false; }
    void update() override;
    void draw() override;

private:
    CImages* panel_;
    CPathButton* entry_ = nullptr;
    std::string text_;
};
