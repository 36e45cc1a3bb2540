// RecoveryJournal: keeps a recovery journal (JournalFormat.h) of every unsaved image of the library in
// the folder "recovery/" beside the configuration, and offers what an earlier run left there.
// After each frame it looks at the edited image: once an edit has waited a quarter of recoveryDelay
// (and the writer is free) the image's changes since its last frame are taken, and the writer thread
// stores them; so every edit is on disk within recoveryDelay seconds unless the writer is still busy
// with a larger one. Parked images are flushed when they are parked, looked at twice a second after
// that (a rename, a save from the browser), and an image whose changes are all saved or discarded
// loses its journal. A journal belongs to one image history, under the key "<pid>-<start>-<serial>".
// At start-up findLeftovers() reads the journals no running process owns; recover() puts the images
// back into the library (under their paths, unnamed ones unnamed, with their undo records, unsaved),
// discard() moves the files to "recovery/discarded-<date>/" after removing the previous such folder;
// a journal that cannot be used (its base file changed) goes there too, so it is never offered again
// and never lost.
// Ownership: owned by the program object; borrows the image library, which outlives it.
// Errors: a journal that cannot be written is reported once on the message line (and in run.log by
// the writer); editing goes on. A journal that cannot be read or whose base file changed is logged as
// an ERROR with context "RecoveryJournal" and left out.
// Threading: main thread; the writing runs on the writer's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/document/JournalFormat.h"
#include "app/document/JournalWriter.h"

class CPathButton;
class ImageLibrary;
class UndoHistory;

class RecoveryJournal {
public:
    using Message = std::function<void(const std::string& text)>;
    // `delaySeconds` is read at every frame (the options menu may change it); 0 keeps no journal.
    RecoveryJournal(std::string folder, ImageLibrary& library, std::function<int()> delaySeconds,
                    Message message);
    // Waits for the writer; the journals stay, unless discardAll() ran.
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // The folder of `configFolder` ("" = the working folder) that holds the journals.
    static std::string folderBeside(const std::string& configFolder) { return configFolder + "recovery/"; }

    // Reads the journals in the folder that no running process writes; the number of images in them.
    int findLeftovers();
    int leftoverCount() const { return static_cast<int>(leftovers_.size()); }
    void recover();
    void discard();

    // After each frame; `now` in engine milliseconds.
    void frame(std::uint32_t now);
    // Takes the edited image's changes now (before it is parked).
    void flushEdited();
    // The user leaves without the unsaved images: their journals go.
    void discardAll();
    // Waits until everything taken so far is on disk (tests, the benchmark).
    void waitForWriter() { writer_.flush(); }

private:
    struct Track {
        std::string key;
        bool started = false;            // the file holds a fresh frame
        std::uint64_t change = 0;        // the history's changeCount at the last frame
        std::uint64_t saves = 0;         // its saveCount
        std::string path;                // the entry's path at the last frame
        std::uint32_t pendingSince = 0;  // when a change was first seen unjournaled; 0 = none
        bool seen = false;               // found during the current sweep
        bool retry = false;              // the last write failed
        std::uint32_t retryAt = 0;       // no new try before this time
    };
    struct Leftover {
        std::string file;
        JournalImage image;
    };

    Track& trackOf(const UndoHistory& history);
    bool enabled() const;
    void takeEdited(Track& track);
    void sweep();
    void report();
    // Moves journal files into "discarded-<date>/", after removing the earlier such folders when
    // `replacePrevious`; the folder's path.
    std::string moveToDiscarded(const std::vector<std::string>& files, bool replacePrevious);
    // The entry now holding the image, or nullptr when it was left out.
    CPathButton* restoreImage(const Leftover& leftover, bool& editedTaken);

    std::string folder_;
    ImageLibrary* library_;
    std::function<int()> delaySeconds_;
    Message message_;
    JournalWriter writer_;
    std::map<std::uint64_t, Track> tracks_;  // by history serial
    std::vector<Leftover> leftovers_;
    std::string keyPrefix_;
    std::uint32_t nextSweep_ = 0;
};
