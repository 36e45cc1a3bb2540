// TextHistory: the texts written with the Text tool during this run, browsed with Up and Down in the
// text entry. The browse position runs from 0 to size(); size() means "past the last entry" (an
// empty entry).
// Owns its strings. Errors: none. Threading: main thread only.
#pragma once

#include <string>
#include <vector>

class TextHistory {
public:
    // Keeps a written text unless it is empty or repeats the last one; browsing restarts at the end.
    void add(const std::string& text);
    // Up: the previous entry, or none at the first (the entry keeps its text).
    bool previous(std::string& entry);
    // Down: the next entry, or past the last, which empties the entry.
    void next(std::string& entry);
    void resetBrowse() { browse_ = texts_.size(); }

    const std::vector<std::string>& texts() const { return texts_; }
    std::size_t browsePosition() const { return browse_; }

private:
    std::vector<std::string> texts_;
    std::size_t browse_ = 0;
};
