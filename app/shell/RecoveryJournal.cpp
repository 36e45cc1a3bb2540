/*
 * Keeps unsaved edits in journal files so that they can be brought back after the program was
 * killed. At start-up findLeftovers collects journals of processes that have ended, and then
 * either recover or discard deals with them. While the program runs, frame is called with the
 * current time: it journals the edited image after a short wait and lets sweep handle the parked
 * ones. Both compare an image's history with its Track, keyed by history serial, to see what has
 * already been written. A journal is removed once its image has no unsaved changes.
 */
#include "app/shell/RecoveryJournal.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/document/JournalSnapshot.h"
#include "app/document/VlFormat.h"
#include "app/shell/ImageLibrary.h"
#include "engine/JLog.h"

namespace {

const char* const kContext = "RecoveryJournal";
constexpr std::uint32_t kSweepMs = 500;
constexpr std::uint32_t kRetryMs = 5000;  // after a failed write, before the image is tried afresh
// Caps the configured delay, so the wait computed in frame is at most 600 * 1000 / 4 = 150000 ms.
constexpr int kMaxDelaySeconds = 600;

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Returns bare names, "." and ".." included, so callers must filter. A folder that cannot be
// opened gives an empty list. Sorting makes the result independent of directory order.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A journal whose writer still runs belongs to that process (a second Velmora on the same folder).
bool writerRuns(const std::string& key) {
    // The key starts with the writer's process id, and strtol stops at the first dash:
    // "4321-1700000000-7" gives 4321. Our own id counts as not running, because a journal found
    // under it at start-up comes from an earlier process that had the same number.
    const long pid = std::strtol(key.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
    // Signal 0 delivers nothing and just tests whether the process exists. EPERM means it does
    // exist but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool readWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

// Size and modification time in nanoseconds identify the file's state: 2 s and 5 ns become
// 2000000005. On failure, or for anything but a regular file, the outputs are left untouched.
bool fileStamp(const std::string& path, std::uint64_t& size, std::int64_t& time) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    time = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

std::string imageCountText(int n) { return std::to_string(n) + (n == 1 ? " image" : " images"); }

}  // namespace

// Keys are process id, start time and history serial joined by dashes. The id must stay first,
// because writerRuns reads it from there; the time separates runs that get the same id.
RecoveryJournal::RecoveryJournal(std::string folder, ImageLibrary& library, std::function<int()> delaySeconds,
                                 Message message)
    : folder_(std::move(folder)),
      library_(&library),
      delaySeconds_(std::move(delaySeconds)),
      message_(std::move(message)),
      writer_(folder_),
      keyPrefix_(std::to_string(::getpid()) + "-" +
                 std::to_string(static_cast<long long>(std::time(nullptr))) + "-") {}

RecoveryJournal::~RecoveryJournal() = default;

// The delay is asked for at each call, so a change of the option takes effect without a restart.
bool RecoveryJournal::enabled() const { return delaySeconds_ && delaySeconds_() > 0; }

// Creates the track on first use. Since the key comes from the history and not from the path, an
// image whose path changes keeps its journal.
RecoveryJournal::Track& RecoveryJournal::trackOf(const UndoHistory& history) {
    Track& track = tracks_[history.serial()];
    if (track.key.empty()) track.key = keyPrefix_ + std::to_string(history.serial());
    return track;
}

// Starts over at each call. Journals of running processes and unreadable ones are passed over and
// stay on disk.
int RecoveryJournal::findLeftovers() {
    leftovers_.clear();
    for (const std::string& name : filesIn(folder_)) {
        if (!endsWith(name, ".vlj")) continue;
        const std::string key = name.substr(0, name.size() - 4);
        if (writerRuns(key)) continue;
        std::string bytes;
        if (!readWhole(folder_ + name, bytes)) continue;
        std::string why;
        std::optional<JournalImage> image = readJournal(bytes, &why);
        if (!image) {
            VOK::log().error("Recovery journal \"" + folder_ + name + "\" holds no whole frame (" + why + ")",
                             kContext);
            continue;
        }
        // An image together with a reason means a damaged tail: the whole frames are used and the
        // rest is ignored. With 1000 bytes of which 900 are whole, 100 are reported as dropped.
        if (!why.empty()) {
            VOK::log().warning("Recovery journal \"" + folder_ + name + "\": " + why + ", " +
                                   std::to_string(bytes.size() - image->wholeBytes) +
                                   " bytes after the last whole frame dropped",
                               kContext);
        }
        leftovers_.push_back({name, std::move(*image)});
    }
    return leftoverCount();
}

// Returns null if the journal cannot be used, before any entry has been touched. Otherwise the
// content is parked in an entry, and editedTaken is set if it went on into the editor.
CPathButton* RecoveryJournal::restoreImage(const Leftover& leftover, bool& editedTaken) {
    const JournalImage& image = leftover.image;
    CImages& images = library_->images();
    const DocumentSettings& settings = library_->documentSettings();
    std::vector<ImageLayer> fileLayers;
    // Such a journal relies on the image file for its starting layers. If size or time differ, the
    // recorded changes would be applied to the wrong picture, so the image is refused.
    if (image.fileBase) {
        std::uint64_t size = 0;
        std::int64_t time = 0;
        VlReadResult read;
        if (!fileStamp(image.imagePath, size, time) || size != image.fileSize || time != image.fileTime) {
            VOK::log().error("Recovery journal \"" + leftover.file + "\" builds on \"" + image.imagePath +
                                 "\", which has changed since: image not recovered",
                             kContext);
            return nullptr;
        }
        if (!readVlFile(image.imagePath, settings.glyphCount, read, kContext)) return nullptr;
        fileLayers = std::move(read.layers);
    }
    std::vector<ImageLayer> layers = journalLayers(image, fileLayers);
    JournalHistory recorded = journalHistory(image);
    auto history = std::make_unique<UndoHistory>(settings.undoHistory);
    history->restore(std::move(recorded.records), recorded.first, recorded.position);

    // Unnamed images go to the start-up entry first, then beside it, as new images do.
    const std::string name = image.imagePath.substr(image.imagePath.rfind('/') + 1);
    const bool unnamed = name == "unnamed.vl";
    CPathButton* target = nullptr;
    // editedTaken keeps a further unnamed journal from replacing an image that has already been
    // put into the editor.
    if (unnamed && !editedTaken && images.entryCount() > 0 && images.entryAt(0)->entry.isUnnamed()) {
        target = images.entryAt(0);
    }
    for (int i = 0; target == nullptr && !unnamed && i < images.entryCount(); ++i) {
        if (images.entryAt(i)->imagePath() == image.imagePath) target = images.entryAt(i);
    }
    if (target == nullptr) {
        // Just after the first entry, or at 0 in an empty list. Entries from there on move down
        // one, so the stored indexes follow: a current entry of 3 becomes 4.
        const int index = std::min(1, images.entryCount());
        target = images.insertEntry(index, image.imagePath, 0);
        if (images.list().currentEntry >= index) ++images.list().currentEntry;
        if (images.list().previousEntry >= index) ++images.list().previousEntry;
    }
    target->entry.parkRecovered(std::move(layers), std::move(history), image.activeLayer, image.hidden);
    // The current entry's content lives in the editor, not in the entry, so the parked result is
    // swapped in; what the editor held goes to scratch and is dropped.
    if (target == images.current()) {
        ImageEntry scratch("", settings, false);
        library_->art()->swap(scratch, target->entry);
        editedTaken = true;
    }
    return target;
}

// Restores what it can, opens one image, writes new journals and then clears the old files. That
// order matters: the old journals are the copy to fall back on until the new ones have been handed
// to the writer.
void RecoveryJournal::recover() {
    bool editedTaken = false;
    int recovered = 0;
    CPathButton* first = nullptr;
    std::vector<std::string> refused;
    for (const Leftover& leftover : leftovers_) {
        CPathButton* entry = restoreImage(leftover, editedTaken);
        if (entry == nullptr) {
            refused.push_back(leftover.file);
            continue;
        }
        ++recovered;
        if (first == nullptr) first = entry;
    }
    // With no recovered image in the editor yet, the first one is opened.
    if (!editedTaken && first != nullptr) library_->images().openEntry(first);
    library_->images().layoutEntries();
    // The recovered images get journals of their own before the old files go, so that a kill right
    // now still finds one of the two.
    if (enabled()) {
        // Both calls are needed: flushEdited covers the image in the editor, sweep the parked
        // ones.
        flushEdited();
        sweep();
    }
    for (const Leftover& leftover : leftovers_) {
        if (std::find(refused.begin(), refused.end(), leftover.file) == refused.end())
            writer_.remove(leftover.file.substr(0, leftover.file.size() - 4));
    }
    // A journal that could not be used is kept where discarded ones go, not offered again.
    if (!refused.empty()) {
        // Passing false leaves earlier discarded folders alone.
        const std::string kept = moveToDiscarded(refused, false);
        VOK::log().warning(std::to_string(refused.size()) + " recovery journals kept in \"" + kept + "\"",
                           kContext);
    }
    leftovers_.clear();
    if (message_) message_("Recovered " + imageCountText(recovered));
}

// Moves the files into a folder named after the local time and returns its path. With
// replacePrevious, older "discarded-" folders are deleted first, so the new one is not caught by
// that loop.
std::string RecoveryJournal::moveToDiscarded(const std::vector<std::string>& files, bool replacePrevious) {
    for (const std::string& name : filesIn(folder_)) {
        if (!replacePrevious || name.rfind("discarded-", 0) != 0) continue;
        const std::string old = folder_ + name + "/";
        for (const std::string& file : filesIn(old)) {
            if (file != "." && file != "..") ::unlink((old + file).c_str());
        }
        ::rmdir(old.c_str());
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string kept = folder_ + "discarded-" + stamp + "/";
    // An existing folder is fine: two calls within the same second share one.
    if (::mkdir(kept.c_str(), 0755) != 0 && errno != EEXIST) {
        VOK::log().error(
            "Cannot create \"" + kept + "\" (" + std::strerror(errno) + "): discarded journals removed",
            kContext);
    }
    for (const std::string& file : files) {
        const std::string from = folder_ + file;
        // A file that cannot be moved is deleted, otherwise the next start would offer it again.
        if (std::rename(from.c_str(), (kept + file).c_str()) != 0) ::unlink(from.c_str());
    }
    return kept;
}

void RecoveryJournal::discard() {
    std::vector<std::string> files;
    for (const Leftover& leftover : leftovers_) files.push_back(leftover.file);
    const std::string kept = moveToDiscarded(files, true);
    // The count comes from leftovers_, so the message has to precede the clear.
    if (message_) message_("Discarded " + imageCountText(leftoverCount()) + ", a copy is in " + kept);
    leftovers_.clear();
}

// Clearing started makes the next frame a fresh one, since the failed file cannot be continued.
// The pause before the next try is set in frame, where the time is known.
void RecoveryJournal::report() {
    const std::vector<std::string> failed = writer_.takeFailedKeys();
    for (auto& [serial, track] : tracks_) {
        if (std::find(failed.begin(), failed.end(), track.key) == failed.end()) continue;
        track.started = false;
        track.retry = true;
    }
    if (std::optional<std::string> problem = writer_.takeProblem(); problem && message_) {
        message_("Recovery journal NOT written: " + *problem);
    }
}

void RecoveryJournal::takeEdited(Track& track) {
    CArt& art = *library_->art();
    const CPathButton& current = *library_->images().current();
    UndoHistory& history = art.history();
    // A new journal or a save since the last frame calls for a fresh start; otherwise the frame
    // continues the existing journal.
    const bool fresh = !track.started || track.saves != history.saveCount();
    std::uint64_t size = 0;
    std::int64_t time = 0;
    // fileStamp comes last, so size and time stay 0 unless the other conditions hold. restoreImage
    // later compares this stamp with the file.
    const bool fileBase = fresh && art.journalBaseIsFile() && !current.entry.isUnnamed() &&
                          fileStamp(current.imagePath(), size, time);
    JournalFrame frame = editedImageFrame(art, current.entry, fresh, fileBase);
    frame.fileSize = size;
    frame.fileTime = time;
    writer_.append(track.key, std::move(frame));
    track.started = true;
    track.change = history.changeCount();
    track.saves = history.saveCount();
    track.path = current.imagePath();
    track.pendingSince = 0;
}

// Writes the edited image without the wait, retry pause and idle checks that frame applies.
void RecoveryJournal::flushEdited() {
    // A reload parks the edited image while it has no library: its images are being dropped anyway.
    if (!enabled() || library_->art() == nullptr || !library_->hasBrowse()) return;
    CArt& art = *library_->art();
    const CPathButton& current = *library_->images().current();
    Track& track = trackOf(art.history());
    if (!current.entry.hasUnsavedChanges(art.history())) {
        // A journal left behind would be offered at the next start although nothing is unsaved.
        if (track.started) writer_.remove(track.key);
        track.started = false;
        return;
    }
    if (!track.started || track.change != art.history().changeCount() || track.path != current.imagePath())
        takeEdited(track);
}

// Marks the track of each image that still needs one, then drops the unmarked ones with their
// journals. Images that were saved, reverted or removed from the list are cleaned up that way
// without being reported.
void RecoveryJournal::sweep() {
    CImages& images = library_->images();
    for (auto& [serial, track] : tracks_) track.seen = false;
    // The edited image is marked but not written here; that is up to frame and flushEdited.
    if (library_->art() != nullptr) trackOf(library_->art()->history()).seen = true;
    for (int i = 0; i < images.entryCount(); ++i) {
        CPathButton* entry = images.entryAt(i);
        if (entry->isFolder() || entry == images.current() || !entry->entry.parkedUndo) continue;
        UndoHistory& history = *entry->entry.parkedUndo;
        if (!history.hasUnsavedProgress()) continue;
        Track& track = trackOf(history);
        track.seen = true;
        const bool fresh = !track.started || track.saves != history.saveCount();
        // Nothing new since the last frame. A changed path counts as new, because recovery finds
        // the entry by it.
        if (!fresh && track.change == history.changeCount() && track.path == entry->imagePath()) continue;
        writer_.append(track.key, parkedImageFrame(entry->entry, fresh));
        track.started = true;
        track.change = history.changeCount();
        track.saves = history.saveCount();
        track.path = entry->imagePath();
    }
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        if (it->second.started) writer_.remove(it->second.key);
        // erase returns the next element; advancing the erased iterator would be invalid.
        it = tracks_.erase(it);
    }
}

void RecoveryJournal::frame(std::uint32_t now) {
    if (!enabled()) {
        // Switched off: nothing stays behind that a later start would offer.
        for (auto& [serial, track] : tracks_) {
            if (track.started) writer_.remove(track.key);
        }
        // With no tracks left, switching the option on again starts each journal afresh.
        tracks_.clear();
        return;
    }
    // Comes first, so a failure found now already delays the write below.
    report();
    CArt* art = library_->art();
    if (art == nullptr || !library_->hasBrowse()) return;
    const CPathButton& current = *library_->images().current();
    UndoHistory& history = art->history();
    Track& track = trackOf(history);
    if (track.retry) {
        track.retry = false;
        track.retryAt = now + kRetryMs;
    }
    if (!current.entry.hasUnsavedChanges(history)) {
        if (track.started) writer_.remove(track.key);
        track.started = false;
        track.pendingSince = 0;
    } else if (!track.started || track.change != history.changeCount() || track.path != current.imagePath()) {
        // 0 means nothing is pending, so a clock of 0 is stored as 1. The time is kept while
        // further edits arrive, so steady drawing cannot put the write off.
        if (track.pendingSince == 0) track.pendingSince = now == 0 ? 1 : now;
        const int delay = std::min(delaySeconds_(), kMaxDelaySeconds);
        // A quarter of the delay in milliseconds: 20 seconds give 5000.
        const std::uint32_t wait = static_cast<std::uint32_t>(delay) * 1000 / 4;
        // The signed difference survives the wrap of the 32-bit clock: with now 4294967290 and
        // retryAt 4994 it is -5000, not yet due. A busy writer, an unfinished cell action or a
        // drag postpones the frame to a later call.
        if (now - track.pendingSince >= wait && static_cast<std::int32_t>(now - track.retryAt) >= 0 &&
            writer_.idle() && !history.isCellActionPending() && !art->isDragging())
            takeEdited(track);
    }
    if (static_cast<std::int32_t>(now - nextSweep_) >= 0) {
        sweep();
        nextSweep_ = now + kSweepMs;
    }
}

// Replacing the delay with 0 turns enabled() off for good, so later calls of frame or flushEdited
// cannot bring a journal back. The flush comes last to include the removals requested above.
void RecoveryJournal::discardAll() {
    for (auto& [serial, track] : tracks_) {
        if (track.started) writer_.remove(track.key);
    }
    tracks_.clear();
    delaySeconds_ = [] { return 0; };
    writer_.flush();
}
