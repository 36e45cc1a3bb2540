// ServerDocument: where the hosted document comes from and where it goes. A .vl file is read and saved
// over itself; any other format the converter reads (ANSI art, text, a glyph sheet) is imported, and
// saved as NAME.vl beside it, never over the source. An autosave also keeps a dated copy
// "NAME - YYYY-MM-DDTHHMMSS.vl" beside the file, skipped when nothing changed since the last one.
// Every write goes through the atomic writer, so a kill mid-save leaves the previous file whole.
// Errors: load() and save() return false with a reason and log an ERROR. Threading: one thread.
#pragma once

#include <ctime>
#include <string>

#include "app/collab/CollabDocument.h"

class ServerDocument {
public:
    // Reads `file`. Refuses when the save target of a non-.vl source exists already, so that no
    // earlier file of the user is replaced.
    bool load(const std::string& file, CollabDocument& document, std::string& failure);
    // Saves to the target; with `datedCopy`, also to the dated file for `when`.
    bool save(const CollabDocument& document, bool datedCopy, std::time_t when, std::string& failure);

    const std::string& target() const { return target_; }
    // The dated copy's name for a moment, in local time.
    std::string datedName(std::time_t when) const;

private:
    std::string target_;
};
