// The recovery journal of the whole program. A forked copy of the test process runs the program
// through a random editing session (Cell-tool clicks, new layers, undo, saves) on real SDL events, its
// clock following the real one, and notes after every step when it ended and the undo chain of the
// image (the cells of each state it can undo to) in shared memory; it is killed with SIGKILL at a
// random moment, so kills land mid-edit, mid-save and mid-journal write. The program is then built
// again on the same folder, answers the recovery dialog with Enter, and the image must be one of the
// noted states that was still current recoveryDelay seconds before the kill or later, and undo must
// step back through the noted chain to the last save. VELMORA_KILL_ROUNDS (default 12) sets the
// number of kills; the soak run asks for 50. Beside it, the faults as a table: a torn journal, a full
// disk, a folder that cannot be written; and the exits that clear the journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/document/CArt.h"
#include "app/document/VlFormat.h"
#include "app/shell/CProgram.h"
#include "app/shell/Config.h"
#include "app/shell/ImageLibrary.h"
#include "app/shell/RecoveryJournal.h"
#include "app/shell/VP.h"
#include "app/ui/CConfirm.h"
#include "app/ui/CMessage.h"
#include "tests/shell/ProgramWindow.h"
#include "tests/support/CaseName.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;

// Building the program object again in one process leaves the consoles of the last one under the root,
// with a context that is gone; AddressSanitizer stops there. The tests that restart the program in
// their own process wait for that to be mended in sanitizer builds.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE() \
    GTEST_SKIP() << "the program object cannot yet be built twice in one process under AddressSanitizer"
#else
#define SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE() static_cast<void>(0)
#endif

namespace {

constexpr int kDelaySeconds = 2;
constexpr int kMaxChain = 160;
constexpr int kMaxSteps = 400;
const char* const kPicture = "images/pic.vl";

std::int64_t monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::uint64_t imageHash(const CArt& art) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<std::uint64_t>(art.layerCount()));
    for (int i = 0; i < art.layerCount(); ++i) {
        const ImageLayer& cells = art.layer(i)->cells;
        mix(static_cast<std::uint64_t>(cells.width()) << 32 | static_cast<std::uint64_t>(cells.height()));
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const XCell& c = cells.at(k);
            mix(static_cast<std::uint64_t>(static_cast<std::int32_t>(c.glyph)) |
                std::uint64_t{c.fore.r} << 16 | std::uint64_t{c.fore.g} << 24 |
                std::uint64_t{c.fore.b} << 32 | std::uint64_t{c.back.r} << 40 |
                std::uint64_t{c.back.g} << 48 | std::uint64_t{c.back.b} << 56);
        }
    }
    return h;
}

// What the session notes after each step; written by the child, read by the parent after the kill.
struct SessionLog {
    struct Step {
        std::int64_t endedMs = 0;
        int depth = 0;       // chain[depth] is the image as it is
        int savedDepth = 0;  // the chain's state on disk (0 with an unnamed image: the blank start)
        std::uint64_t chain[kMaxChain] = {};
    };
    std::atomic<int> steps{0};
    Step step[kMaxSteps];
};

class RecoveryJournalTest : public ProgramFixture {
protected:
    void beforeProgram() override {
        Config::instance().recoveryDelay = kDelaySeconds;
        Config::instance().confirmUnsavedChanges = true;
    }
    void TearDown() override {
        if (log_ != nullptr) munmap(log_, sizeof(SessionLog));
        ProgramFixture::TearDown();
    }

    XPoint pixelOf(XPoint cell) {
        return {cell.x * engine().glyphWidth() + engine().glyphWidth() / 2,
                cell.y * engine().glyphHeight() + engine().glyphHeight() / 2};
    }
    CArt& art() { return *vp_->library()->art(); }
    CImages& images() { return vp_->library()->images(); }
    CPathButton* entryOf(const std::string& path) {
        for (int i = 0; i < images().entryCount(); ++i) {
            if (images().entryAt(i)->imagePath() == path) return images().entryAt(i);
        }
        return nullptr;
    }
    std::string picturePath() { return vp_->library()->images().rootPath + "/pic.vl"; }
    // The engine clock follows the real one, so that the journal's waits are real time.
    void realFrames(int n) {
        for (int i = 0; i < n; ++i) {
            setNow(static_cast<std::uint32_t>(monotonicMs() - start_));
            runFrames(1, 0);
        }
    }
    void realTap(SDL_Keycode key, Uint16 mods = KMOD_NONE) {
        setNow(static_cast<std::uint32_t>(monotonicMs() - start_));
        tapKey(key, mods);
    }
    void click(XPoint cell) {
        const XPoint p = pixelOf(cell);
        mouseMove(p.x, p.y);
        realFrames(1);
        mouseButton(p.x, p.y, SDL_BUTTON_LEFT, true);
        realFrames(1);
        mouseButton(p.x, p.y, SDL_BUTTON_LEFT, false);
        realFrames(1);
    }
    // A new program on the folder as the last one left it, with its journal started.
    void restartProgram() {
        vp_.reset();
        vp_ = buildProgram();
        ASSERT_NE(vp_, nullptr);
        realFrames(1);
        vp_->startJournal();
        realFrames(1);
    }

    // The child's session; never returns.
    [[noreturn]] void session(unsigned seed, bool named) {
        std::mt19937 random(seed);
        restartProgram();
        if (named) images().openEntry(entryOf(picturePath()));
        realFrames(2);
        std::vector<std::uint64_t> chain{imageHash(art())};
        int savedDepth = 0;
        auto note = [&] {
            const int n = log_->steps.load();
            if (n >= kMaxSteps) return;
            SessionLog::Step& s = log_->step[n];
            s.endedMs = monotonicMs();
            s.depth = static_cast<int>(chain.size()) - 1;
            s.savedDepth = savedDepth;
            std::copy(chain.begin(), chain.end(), s.chain);
            log_->steps.store(n + 1);
        };
        note();
        const int canvasW = art().getWidth();
        const int canvasH = art().getHeight();
        for (int i = 0; i < 100000 && log_->steps.load() < kMaxSteps; ++i) {
            usleep(4000);
            const int pick = static_cast<int>(random() % 100);
            if (pick < 12 && static_cast<int>(chain.size()) - 1 > savedDepth) {
                realTap(SDLK_z, KMOD_CTRL);
                chain.pop_back();
            } else if (pick < 17 && art().layerCount() < 9 && static_cast<int>(chain.size()) < kMaxChain) {
                const int before = art().history().position();
                realTap(SDLK_l, KMOD_CTRL);
                if (art().history().position() != before) chain.push_back(imageHash(art()));
            } else if (pick < 24 && named) {
                realTap(SDLK_s, KMOD_CTRL);
                savedDepth = static_cast<int>(chain.size()) - 1;
            } else if (static_cast<int>(chain.size()) < kMaxChain) {
                const XPoint cell{
                    CProgram::kSidebarWidth + static_cast<int>(random() % std::min(canvasW, 30)),
                    static_cast<int>(random() % std::min(canvasH, 30))};
                // A click on a cell that already shows the brush still records an action: the chain
                // follows the history, not the cells.
                const int before = art().history().position();
                click(cell);
                if (art().history().position() != before) chain.push_back(imageHash(art()));
            }
            note();
        }
        for (;;) {
            realFrames(1);
            usleep(10000);
        }
    }

    std::size_t refusals() {
        std::size_t n = 0;
        for (const std::string& m : messages(JLog::ERROR)) n += m.find("has changed since") != std::string::npos;
        return n;
    }

    SessionLog* log_ = nullptr;
    std::int64_t start_ = monotonicMs();
};

// The state the image must come back in: the latest noted step whose image it is, and that image
// must still have been current at killedMs - delay or later.
int matchingStep(const SessionLog& log, int steps, std::uint64_t hash, std::int64_t killedMs) {
    for (int i = steps - 1; i >= 0; --i) {
        const SessionLog::Step& s = log.step[i];
        if (s.chain[s.depth] != hash) continue;
        const std::int64_t until = i + 1 < steps ? log.step[i + 1].endedMs : killedMs;
        if (until >= killedMs - kDelaySeconds * 1000) return i;
        std::printf("step %d of %d current until %lld, killed at %lld\n", i, steps,
                    static_cast<long long>(until), static_cast<long long>(killedMs));
        return -2;
    }
    return -1;
}

TEST_F(RecoveryJournalTest, KilledSessionsComeBackWithTheirUndoChain) {
    SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE();
    const char* roundsText = std::getenv("VELMORA_KILL_ROUNDS");
    const int rounds = roundsText != nullptr && *roundsText != '\0' ? std::atoi(roundsText) : 12;
    log_ = static_cast<SessionLog*>(
        mmap(nullptr, sizeof(SessionLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(log_, MAP_FAILED);
    std::mt19937 random(20261231);
    int recoveredRounds = 0;
    int undoSteps = 0;
    for (int round = 0; round < rounds; ++round) {
        const bool named = round % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) + (named ? " (named image)" : " (unnamed image)"));
        // Every round starts clean: no journal, and for a named round a saved blank picture.
        vp_.reset();
        fs::remove_all(folder().path() / "recovery");
        fs::remove(folder().path() / kPicture);
        if (named) {
            ASSERT_TRUE(
                writeVlFile(folder() / kPicture, {ImageLayer(30, 20, blankImageCell(colorBlack))}, "test"));
        }
        new (log_) SessionLog();
        const unsigned seed = static_cast<unsigned>(random());
        const int liveMs = 300 + static_cast<int>(random() % 2200);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) session(seed, named);
        // The session's life is counted from its first noted step: on a loaded machine building the
        // program in the child can take longer than the shortest life.
        for (int waited = 0; log_->steps.load() == 0 && waited < 60000; waited += 5) usleep(5000);
        usleep(static_cast<useconds_t>(liveMs) * 1000);
        const std::int64_t killedMs = monotonicMs();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the session ended by itself";
        const int steps = log_->steps.load();
        ASSERT_GT(steps, 0) << "the session never started";

        vp_ = buildProgram();
        ASSERT_NE(vp_, nullptr);
        runFrames(1);
        vp_->startJournal();
        runFrames(1);
        bool offered = vp_->program()->confirmOpen();
        const std::size_t refusedBefore = refusals();
        if (offered) {
            EXPECT_EQ(vp_->confirm()->text(), "Recover 1 unsaved image?");
            tapKey(SDLK_RETURN);
            EXPECT_FALSE(vp_->program()->confirmOpen());
        }
        // A kill after a save reached the disk, before the journal learnt of it: the file is newer than
        // the journal, which is kept aside, and the image comes from the file.
        if (refusals() != refusedBefore) offered = false;
        if (named && (!offered || images().current()->imagePath() != picturePath())) {
            ASSERT_TRUE(images().openEntry(entryOf(picturePath())));
            runFrames(1);
        }
        const std::uint64_t hash = imageHash(art());
        const int step = matchingStep(*log_, steps, hash, killedMs);
        ASSERT_NE(step, -1) << "the image is none of the session's states (" << steps << " steps)";
        ASSERT_NE(step, -2) << "the image is older than the recovery delay allows";
        if (!offered) continue;
        ++recoveredRounds;
        EXPECT_TRUE(images().currentHasUnsavedChanges());
        // Undo steps back through the chain down to the last save.
        const SessionLog::Step& s = log_->step[step];
        for (int d = s.depth - 1; d >= s.savedDepth; --d) {
            tapKey(SDLK_z, KMOD_CTRL);
            ASSERT_EQ(imageHash(art()), s.chain[d])
                << "undo step " << s.depth - d << " of " << s.depth - s.savedDepth;
            ++undoSteps;
        }
    }
    std::printf("[ journal  ] %d kills, %d recovered through the dialog, %d undo steps checked\n", rounds,
                recoveredRounds, undoSteps);
    EXPECT_GT(recoveredRounds, 0);
}

}  // namespace

namespace {

// The journal in one process: edits, then the journal's frames as a crash would leave them.
class JournalFaults : public RecoveryJournalTest {
protected:
    void TearDown() override {
        vp_.reset();
        if (mounted_) umount2((folder().path() / "recovery").c_str(), MNT_DETACH);
        RecoveryJournalTest::TearDown();
    }
    void edit(int x, int y) { clickCell({CProgram::kSidebarWidth + x, y}); }
    // Lets the journal take the edits and waits until they are on disk.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            runFrames(1, static_cast<std::uint32_t>(kDelaySeconds) * 1000);
            vp_->journal()->waitForWriter();
        }
    }
    std::vector<fs::path> journals() const {
        std::vector<fs::path> files;
        if (!fs::exists(folder().path() / "recovery")) return files;
        for (const auto& e : fs::directory_iterator(folder().path() / "recovery")) {
            if (e.path().extension() == ".vlj") files.push_back(e.path());
        }
        return files;
    }
    // The journals as a crash leaves them: the program goes without its orderly clean-up.
    void crash() {
        const fs::path saved = folder().path() / "saved-journals";
        fs::create_directories(saved);
        for (const fs::path& file : journals()) fs::copy_file(file, saved / file.filename());
        vp_.reset();
        for (const auto& e : fs::directory_iterator(saved)) {
            fs::copy_file(e.path(), folder().path() / "recovery" / e.path().filename(),
                          fs::copy_options::overwrite_existing);
        }
        fs::remove_all(saved);
    }
    // A private tmpfs as the recovery folder; false where mounting is not allowed.
    bool mountRecovery(const std::string& options) {
        const fs::path at = folder().path() / "recovery";
        fs::create_directories(at);
        const std::string command =
            "mount -t tmpfs -o " + options + " tmpfs '" + at.string() + "' 2>/dev/null";
        mounted_ = std::system(command.c_str()) == 0;
        return mounted_;
    }
    int logCount(int level, const std::string& text) {
        int n = 0;
        for (const std::string& m : messages(level)) n += m.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    int errorsLogged(const std::string& text) { return logCount(JLog::ERROR, text); }
    bool mounted_ = false;
};

TEST_F(JournalFaults, TornTailDropsOnlyTheLastFrame) {
    SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE();
    vp_->startJournal();
    std::vector<std::uint64_t> states;
    std::vector<std::uintmax_t> sizes;
    for (int i = 0; i < 4; ++i) {
        edit(2 + i, 3);
        settle();
        ASSERT_EQ(journals().size(), 1u);
        states.push_back(imageHash(art()));
        sizes.push_back(fs::file_size(journals()[0]));
    }
    const fs::path file = journals()[0];
    crash();
    // Cut inside the last frame at several places: the image of the frame before comes back.
    for (std::uintmax_t cut : {sizes[2] + 1, (sizes[2] + sizes[3]) / 2, sizes[3] - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(sizes[3]));
        const std::string whole = TempFolder::read(file);
        const int warned = logCount(JLog::WARNING, "bytes after the last whole frame dropped");
        fs::resize_file(file, cut);
        restartProgram();
        ASSERT_TRUE(vp_->program()->confirmOpen());
        EXPECT_EQ(vp_->confirm()->text(), "Recover 1 unsaved image?");
        tapKey(SDLK_RETURN);
        EXPECT_EQ(imageHash(art()), states[2]);
        EXPECT_EQ(logCount(JLog::WARNING, "bytes after the last whole frame dropped"), warned + 1);
        tapKey(SDLK_z, KMOD_CTRL);
        EXPECT_EQ(imageHash(art()), states[1]);
        vp_->journal()->waitForWriter();
        // The orderly exit clears the recovered image's journal; the torn file went at the recovery.
        vp_.reset();
        EXPECT_TRUE(journals().empty());
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << whole;
    }
}

struct FaultCase {
    const char* name;
    const char* mountOptions;  // the recovery folder as a private tmpfs
    bool fill;                 // filled to the last byte first
};

class JournalWriteFaults : public JournalFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(JournalWriteFaults, ReportedOnceAndEditingGoesOn) {
    if (!mountRecovery(GetParam().mountOptions)) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    if (GetParam().fill) {
        std::ofstream filler(folder().path() / "recovery" / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
        }
    }
    vp_->startJournal();
    edit(2, 2);
    settle();
    EXPECT_EQ(vp_->message()->text().rfind("Recovery journal NOT written: ", 0), 0u)
        << vp_->message()->text();
    EXPECT_EQ(errorsLogged("Recovery journal not written: "), 1);
    // The next edits fail the same way, unreported; the image takes them all.
    for (int i = 0; i < 3; ++i) {
        edit(3 + i, 2);
        runFrames(1, 6000);
        settle();
    }
    EXPECT_EQ(errorsLogged("Recovery journal not written: "), 1);
    EXPECT_EQ(art().history().recordCount(), 4);
    EXPECT_TRUE(journals().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, JournalWriteFaults,
                         ::testing::Values(FaultCase{"FullDisk", "size=64k", true},
                                           FaultCase{"ReadOnlyFolder", "ro,size=64k", false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(JournalFaults, ParkedAndEditedImagesComeBackUnderTheirNames) {
    SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE();
    ASSERT_TRUE(
        writeVlFile(folder() / "images/first.vl", {ImageLayer(20, 10, blankImageCell(colorBlack))}, "test"));
    restartProgram();
    edit(1, 1);  // the unnamed start-up image
    const std::uint64_t unnamed = imageHash(art());
    ASSERT_TRUE(images().openEntry(entryOf("images/first.vl")));
    runFrames(1);
    edit(4, 4);
    edit(5, 4);
    const std::uint64_t first = imageHash(art());
    settle();
    EXPECT_EQ(journals().size(), 2u);
    crash();
    restartProgram();
    ASSERT_TRUE(vp_->program()->confirmOpen());
    EXPECT_EQ(vp_->confirm()->text(), "Recover 2 unsaved images?");
    tapKey(SDLK_RETURN);
    EXPECT_EQ(imageHash(art()), unnamed);
    EXPECT_TRUE(images().current()->entry.isUnnamed());
    ASSERT_TRUE(images().openEntry(entryOf("images/first.vl")));
    runFrames(1);
    EXPECT_EQ(imageHash(art()), first);
    EXPECT_TRUE(images().currentHasUnsavedChanges());
    tapKey(SDLK_z, KMOD_CTRL);
    tapKey(SDLK_z, KMOD_CTRL);
    EXPECT_EQ(art().history().position(), 0);
    // Saving the image clears its journal; the other image's stays.
    tapKey(SDLK_s, KMOD_CTRL);
    settle();
    runFrames(2, 600);
    vp_->journal()->waitForWriter();
    EXPECT_EQ(journals().size(), 1u);
}

TEST_F(JournalFaults, DiscardKeepsOneCopyAndExitWithoutTheImagesClearsTheJournal) {
    SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE();
    vp_->startJournal();
    edit(2, 2);
    settle();
    crash();
    restartProgram();
    ASSERT_TRUE(vp_->program()->confirmOpen());
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(vp_->program()->confirmOpen());
    EXPECT_TRUE(journals().empty());
    auto discarded = [this] {
        std::vector<fs::path> folders;
        for (const auto& e : fs::directory_iterator(folder().path() / "recovery")) {
            if (e.is_directory() && e.path().filename().string().rfind("discarded-", 0) == 0)
                folders.push_back(e.path());
        }
        return folders;
    };
    ASSERT_EQ(discarded().size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(discarded()[0]), fs::directory_iterator()), 1);

    // Confirming the exit with an unsaved image leaves no journal behind.
    std::optional<int> leftWith;
    vp_->program()->setExit([&](int code) { leftWith = code; });
    edit(3, 3);
    settle();
    EXPECT_EQ(journals().size(), 1u);
    pushQuit();
    runFrames(1);
    ASSERT_TRUE(vp_->program()->confirmOpen());
    tapKey(SDLK_RETURN);
    EXPECT_EQ(leftWith, 0);
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(discarded().size(), 1u);
}

TEST_F(JournalFaults, AJournalOverAChangedFileIsKeptAsideNotApplied) {
    SKIP_WHERE_THE_PROGRAM_CANNOT_BE_BUILT_TWICE();
    ASSERT_TRUE(writeVlFile(folder() / kPicture, {ImageLayer(20, 10, blankImageCell(colorBlack))}, "test"));
    restartProgram();
    ASSERT_TRUE(images().openEntry(entryOf(kPicture)));
    runFrames(1);
    edit(2, 2);
    settle();
    crash();
    // Another program rewrites the file after the journal began.
    ASSERT_TRUE(writeVlFile(folder() / kPicture, {ImageLayer(20, 11, blankImageCell(colorBlack))}, "test"));
    restartProgram();
    ASSERT_TRUE(vp_->program()->confirmOpen());
    tapKey(SDLK_RETURN);
    EXPECT_EQ(errorsLogged("which has changed since: image not recovered"), 1);
    EXPECT_FALSE(images().currentHasUnsavedChanges());
    EXPECT_TRUE(journals().empty());
    int kept = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder().path() / "recovery"))
        kept += e.path().extension() == ".vlj" ? 1 : 0;
    EXPECT_EQ(kept, 1);
}

// A reload while the journal runs parks the edited image with no library behind it; the discarded
// images lose their journals.
TEST_F(JournalFaults, ReloadDropsTheJournalsOfTheDiscardedImages) {
    vp_->startJournal();
    edit(2, 2);
    settle();
    ASSERT_EQ(journals().size(), 1u);
    tapKey(SDLK_TAB);
    tapKey(SDLK_r, KMOD_SHIFT | KMOD_CTRL);
    if (vp_->program()->confirmOpen()) tapKey(SDLK_RETURN);
    runFrames(40, 16);
    vp_->journal()->waitForWriter();
    EXPECT_FALSE(images().currentHasUnsavedChanges());
    EXPECT_TRUE(journals().empty());
}

}  // namespace
