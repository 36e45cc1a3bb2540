#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/browser/CImageLongname.h"
#include "app/browser/CImages.h"
#include "app/browser/CPageButton.h"
#include "app/browser/CPathButton.h"
#include "tests/browser/BrowserTestSupport.h"

namespace fs = std::filesystem;
using browsertest::BrowserUi;
using Names = std::vector<std::string>;

namespace {

class Library : public BrowserUi {};

TEST_F(Library, ListsFoldersAfterImagesWithDepthAndStartupEntry) {
    writeImage("images/a.vl");
    writeImage("images/b.vl");
    writeImage("images/sub/c.vl");
    CImages& p = scan();
    // Within a folder the names come in the listing's order; images come before subfolders.
    ASSERT_EQ(p.entryCount(), 5);
    EXPECT_EQ(p.entryAt(0)->imageName(), "unnamed");
    EXPECT_EQ(p.entryAt(0)->row.depth, 0);
    const Names listed{p.entryAt(1)->imageName(), p.entryAt(2)->imageName()};
    EXPECT_TRUE((listed == Names{"a", "b"}) || (listed == Names{"b", "a"}));
    EXPECT_EQ(p.entryAt(3)->imagePath(), "images/sub/");
    EXPECT_EQ(p.entryAt(3)->imageName(), "sub/");
    EXPECT_EQ(p.entryAt(3)->row.depth, 1);
    EXPECT_EQ(p.entryAt(4)->imagePath(), "images/sub/c.vl");
    EXPECT_EQ(p.entryAt(4)->row.depth, 2);
    EXPECT_EQ(p.list().currentEntry, 0);
    EXPECT_EQ(p.list().previousEntry, -1);
    EXPECT_EQ(p.imageCount(), 4);
    EXPECT_EQ(p.rootPath, "images");
    ASSERT_TRUE(entry("c")->entry.loadParkedCells());
    EXPECT_EQ(browsertest::firstGlyph(entry("c")->entry.parkedLayers), 65);
}

// Capitals and small letters sort together, in files and folders alike.
TEST_F(Library, ListSortsNamesWithoutRegardToCase) {
    for (const char* name : {"images/Banana.vl", "images/apple.vl", "images/Cherry.vl", "images/Zed/z.vl",
                             "images/moss/m.vl"}) {
        writeImage(name);
    }
    CImages& p = scan();
    Names listed;
    for (int i = 1; i < p.entryCount(); ++i) listed.push_back(p.entryAt(i)->imageName());
    EXPECT_EQ(listed, (Names{"apple", "Banana", "Cherry", "moss/", "m", "Zed/", "z"}));
}

TEST_F(Library, IgnoredFoldersAtEveryLevelAndDepthLimit) {
    settings.ignorePath = {"old"};
    writeImage("images/old/x.vl");
    writeImage("images/sub/old/y.vl");
    writeImage("images/sub/keep.vl");
    writeImage("images/1/2/3/four.vl");
    writeImage("images/1/2/3/4/five.vl");
    writeImage("images/1/2/3/4/5/six.vl");
    scan();
    const Names n = names();
    EXPECT_EQ(indexOfName("x"), -1);
    EXPECT_EQ(indexOfName("y"), -1);
    EXPECT_EQ(indexOfName("old/"), -1);
    EXPECT_NE(indexOfName("keep"), -1);
    EXPECT_NE(indexOfName("four"), -1);
    // The folder at the fifth level is listed, nothing inside it.
    EXPECT_NE(indexOfName("4/"), -1);
    EXPECT_EQ(indexOfName("five"), -1);
    EXPECT_EQ(indexOfName("5/"), -1);
    EXPECT_EQ(indexOfName("six"), -1);
}

TEST_F(Library, InvalidBaseFolderFallsBackAndUnreadableFilesAreLeftOut) {
    settings.baseImagePath = "missing";
    writeImage("images/a.vl");
    std::ofstream("images/broken.vl") << "not an image";
    CImages& p = scan();
    EXPECT_TRUE(
        logged("[baseImagePath] specifies an invalid directory, using default (images) | loadConfig()"));
    // The folder used is what the configuration keeps, so the save at exit writes a readable value.
    EXPECT_EQ(settings.baseImagePath, "images");
    EXPECT_EQ(p.rootPath, "images");
    EXPECT_EQ(names(), (Names{"unnamed", "a"}));
}

TEST_F(Library, EmptyOrMissingFolderHoldsOnlyTheStartupEntry) {
    std::filesystem::remove_all("images");
    CImages& p = scan();
    EXPECT_EQ(names(), Names{"unnamed"});
    // A first start makes the default folder, so the first save has somewhere to go.
    EXPECT_TRUE(std::filesystem::is_directory("images"));
    EXPECT_TRUE(messages(JLog::ERROR).empty()) << messages(JLog::ERROR).front();
    EXPECT_TRUE(p.pageUpButton()->isHidden());
    EXPECT_TRUE(p.pageDownButton()->isHidden());
}

TEST_F(Library, ClicksOpenImagesAndToggleFolders) {
    writeImage("images/a.vl", 70);
    writeImage("images/sub/c.vl", 71);
    writeImage("images/sub/deeper/d.vl", 72);
    scan();
    runFrames(1);
    click(entry("a"));
    EXPECT_EQ(currentName(), "a");
    EXPECT_EQ(browsertest::firstGlyph(art.layers), 70);
    EXPECT_TRUE(entry("a")->selected);
    EXPECT_FALSE(entry("unnamed")->selected);
    EXPECT_EQ(panel().list().previousEntry, 0);

    // Collapsing sub/ hides only the images directly inside it.
    click(entry("sub/"));
    EXPECT_TRUE(entry("sub/")->row.collapsed);
    EXPECT_EQ(shownNames(), (Names{"unnamed", "a", "sub/", "deeper/", "d"}));
    click(entry("sub/"));
    EXPECT_EQ(shownNames(), (Names{"unnamed", "a", "sub/", "c", "deeper/", "d"}));

    // Ctrl+Left collapses every folder, Ctrl+Right expands them again.
    key(SDLK_LEFT, KMOD_CTRL);
    EXPECT_EQ(shownNames(), (Names{"unnamed", "a", "sub/", "deeper/"}));
    key(SDLK_RIGHT, KMOD_CTRL);
    EXPECT_EQ(shownNames(), (Names{"unnamed", "a", "sub/", "c", "deeper/", "d"}));

    // The edited image's canvas offset is parked with it and comes back when it is opened again.
    art.offset = {3, 4};
    click(entry("c"));
    EXPECT_EQ(art.offset, (XPoint{0, 0}));
    click(entry("a"));
    EXPECT_EQ(art.offset, (XPoint{3, 4}));
}

TEST_F(Library, ArrowKeysWalkImagesAndFolders) {
    writeImage("images/a.vl");
    writeImage("images/b.vl");
    writeImage("images/s/c.vl");
    writeImage("images/s/d.vl");
    writeImage("images/t/e.vl");
    scan();
    key(SDLK_END);
    EXPECT_EQ(currentName(), "e");
    key(SDLK_DOWN);  // nothing after the last image
    EXPECT_EQ(currentName(), "e");
    key(SDLK_UP);  // skips the folder entry t/
    EXPECT_EQ(panel().list().currentEntry, 5);
    key(SDLK_LEFT);  // the first image of the group before the folder; the start-up entry belongs to it
    EXPECT_EQ(currentName(), "unnamed");
    key(SDLK_RIGHT);  // the first image after the next folder
    EXPECT_EQ(panel().list().currentEntry, 4);
    key(SDLK_LEFT);
    EXPECT_EQ(currentName(), "unnamed");
    key(SDLK_HOME);
    EXPECT_EQ(currentName(), "unnamed");
    key(SDLK_DOWN);
    key(SDLK_UP);  // from the first image below the start-up entry back to it
    EXPECT_EQ(currentName(), "unnamed");
    key(SDLK_UP);
    EXPECT_EQ(currentName(), "unnamed");
    key(SDLK_3);
    EXPECT_EQ(art.activatedLayers, std::vector<int>{2});
}

TEST_F(Library, SelectingInsideCollapsedFoldersExpandsThemAndScrollsIntoView) {
    for (int i = 0; i < 12; ++i) writeImage("images/top" + std::to_string(i) + ".vl");
    writeImage("images/s/inner/deep.vl");
    scan();
    entry("s/")->toggleFolderCollapse();
    entry("inner/")->toggleFolderCollapse();
    ASSERT_TRUE(entry("deep")->row.hiddenByCollapse);
    key(SDLK_END);
    EXPECT_EQ(currentName(), "deep");
    EXPECT_FALSE(entry("s/")->row.collapsed);
    EXPECT_FALSE(entry("inner/")->row.collapsed);
    EXPECT_FALSE(entry("deep")->isHidden());
    EXPECT_EQ(panel().lastShown(), indexOfName("deep"));
}

TEST_F(Library, PagesAndScrollsCountingOnlyListedEntries) {
    for (int i = 0; i < 15; ++i) writeImage("images/a" + std::to_string(i) + ".vl");
    for (int i = 0; i < 5; ++i) writeImage("images/f/b" + std::to_string(i) + ".vl");
    for (int i = 0; i < 12; ++i) writeImage("images/g/c" + std::to_string(i) + ".vl");
    CImages& p = scan();
    ASSERT_EQ(p.entryCount(), 35);  // start-up entry, 15 + 5 + 12 images, 2 folders
    EXPECT_TRUE(p.pageUpButton()->isHidden());
    EXPECT_FALSE(p.pageDownButton()->isHidden());
    EXPECT_EQ(shownNames().size(), 10u);

    key(SDLK_PAGEDOWN);
    EXPECT_EQ(p.list().firstShown, 10);
    EXPECT_FALSE(p.pageUpButton()->isHidden());
    click(entry("f/"));  // collapse f: its five images leave the list
    ASSERT_TRUE(entry("f/")->row.collapsed);
    key(SDLK_PAGEDOWN);
    key(SDLK_PAGEDOWN);
    EXPECT_TRUE(p.pageDownButton()->isHidden());
    const int last = p.lastShown();
    EXPECT_EQ(last, p.entryCount() - 1);
    key(SDLK_PAGEDOWN);  // a hidden page button takes nothing
    EXPECT_EQ(p.lastShown(), last);

    // Back one page from there shows the ten listed entries before, skipping the collapsed ones.
    const int before = p.list().firstShown;
    key(SDLK_PAGEUP);
    int listedBetween = 0;
    for (int i = p.list().firstShown; i < before; ++i) listedBetween += p.entryAt(i)->row.hiddenByCollapse ? 0 : 1;
    EXPECT_EQ(listedBetween, 10);
    EXPECT_FALSE(p.entryAt(p.list().firstShown)->row.hiddenByCollapse);

    // The page-up arrow is a button too.
    clickCell(15, 0);
    EXPECT_EQ(p.list().firstShown, 0);
    EXPECT_TRUE(p.pageUpButton()->isHidden());

    // The wheel over the panel scrolls by browserScrollRate listed entries.
    settings.browserScrollRate = 4;
    mouseMove(5 * engine().glyphWidth(), 5 * engine().glyphHeight());
    runFrames(1);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;  // towards the user: further down the list
    push(wheel);
    runFrames(1);
    EXPECT_EQ(p.list().firstShown, 4);
    wheel.wheel.y = 1;
    push(wheel);
    runFrames(1);
    EXPECT_EQ(p.list().firstShown, 0);
}

TEST_F(Library, LongNamesShortenedAndShownBeside) {
    writeImage("images/abcdefghijklmnopqrst.vl");
    writeImage("images/short.vl");
    CImages& p = scan();
    runFrames(1);
    CPathButton* e = entry("abcdefghijklmnopqrst");
    // Away from the pointer: nine characters, "...", the last three, from column 1.
    std::string row;
    for (int x = 1; x < 16; ++x) row += static_cast<char>(e->getGlyph(x, 0));
    EXPECT_EQ(row, "abcdefghi...rst");

    mouseMove((e->getPosition().x + 3) * engine().glyphWidth(),
              e->getPosition().y * engine().glyphHeight() + 2);
    runFrames(2);
    ASSERT_TRUE(e->hovered);
    row.clear();
    for (int x = 1; x < 16; ++x) row += static_cast<char>(e->getGlyph(x, 0));
    EXPECT_EQ(row, "abcdefghijklmno");
    ASSERT_FALSE(p.hoverLongName()->isHidden());
    EXPECT_EQ(p.hoverLongName()->text(), "pqrst");
    EXPECT_EQ(p.hoverLongName()->getOffset(), (XPoint{e->getOffset().x + 16, e->getOffset().y}));
    mouseMove(2, 0);  // onto the frame
    runFrames(2);
    EXPECT_FALSE(e->hovered);
    EXPECT_TRUE(p.hoverLongName()->isHidden());

    click(e);
    EXPECT_FALSE(p.currentLongName()->isHidden());
    EXPECT_EQ(p.currentLongName()->text(), "pqrst");
    click(entry("short"));
    EXPECT_TRUE(p.currentLongName()->isHidden());
}

}  // namespace

namespace {

// The panel's own cells as text rows: frame glyphs by code page 437 number, letters as themselves.
std::string rowText(const XConsole& c, int y) {
    std::string out;
    for (int x = 0; x < c.getWidth(); ++x) {
        const int g = c.getGlyph(x, y);
        switch (g) {
            case 218: out += "<"; break;  // top left
            case 191: out += ">"; break;  // top right
            case 192: out += "["; break;  // bottom left
            case 217: out += "]"; break;  // bottom right
            case 196: out += "-"; break;
            case 179: out += "|"; break;
            case 180: out += "{"; break;  // opening, left side
            case 195: out += "}"; break;  // opening, right side
            default: out += static_cast<char>(g);
        }
    }
    return out;
}

TEST_F(Library, PanelFrameWithTitleAndButtonOpenings) {
    for (int i = 0; i < 12; ++i) writeImage("images/p" + std::to_string(i) + ".vl");
    CImages& p = scan();
    runFrames(2);
    const int h = settings.panelHeight;
    EXPECT_EQ(rowText(p, 0), "<{Images}-----{ }>");
    EXPECT_EQ(rowText(p, 1)[0], '|');
    EXPECT_EQ(rowText(p, 1)[17], '|');
    EXPECT_EQ(rowText(p, h - 1), "[{ }----------{ }]");
    // The buttons sit in the openings: "R" bottom left, the page-down arrow bottom right.
    EXPECT_EQ(root().getGlyph(2, h - 1), 'R');
    EXPECT_EQ(root().getGlyph(15, h - 1), 25);
    EXPECT_EQ(root().getGlyph(15, 0), 32);  // page up hidden at the top of the list
    // The current entry is drawn from column 1 of its row.
    EXPECT_EQ(root().getGlyph(2, 1), 'u');
}

// An image is listed without its cells; opening and duplicating read them from the file. One whose
// file broke after the scan is not opened and the edited image stays.
bool sameLayers(const browsertest::Layers& a, const browsertest::Layers& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameCells);
}

TEST_F(Library, LargeImagesAreReadWhenOpened) {
    const int side = 1300;  // more than the scan reads in full
    const auto large = browsertest::makeImage(side, side, 70);
    std::filesystem::create_directories("images");
    ASSERT_TRUE(writeVlFile("images/large.vl", large, "test"));
    ASSERT_TRUE(writeVlFile("images/broken.vl", large, "test"));
    writeImage("images/small.vl", 66);
    CImages& p = scan();
    ASSERT_NE(indexOfName("large"), -1);
    ASSERT_NE(indexOfName("broken"), -1);
    EXPECT_TRUE(entry("large")->entry.parkedLayers.empty());
    EXPECT_TRUE(entry("large")->entry.cellsOnDisk());
    EXPECT_TRUE(entry("small")->entry.cellsOnDisk());

    // Cut short after the scan: found when opened.
    std::filesystem::resize_file("images/broken.vl", std::filesystem::file_size("images/broken.vl") / 2);
    click(entry("small"));
    ASSERT_EQ(currentName(), "small");
    click(entry("broken"));
    EXPECT_EQ(currentName(), "small");
    EXPECT_EQ(browsertest::firstGlyph(art.layers), 66);
    EXPECT_EQ(art.shown.back(), "Unable to read broken, see the log");

    ASSERT_TRUE(p.files().duplicateImage(entry("large")));
    EXPECT_FALSE(entry("large")->entry.cellsOnDisk());
    EXPECT_TRUE(sameLayers(entry("large2")->entry.parkedLayers, large));
    click(entry("large"));
    EXPECT_EQ(currentName(), "large");
    EXPECT_TRUE(sameLayers(art.layers, large));
}

}  // namespace
