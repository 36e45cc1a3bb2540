// The browser entry's image side: names, reading a file into the parked state, old-version rewrite,
// glyphs beyond the font.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "app/document/ImageEntry.h"
#include "tests/document/DocumentTestSupport.h"

using namespace doctest;

namespace {

// Returns the decompressed bytes, or an empty vector if the file cannot be opened. The loop ends
// at 0 for the end of the data and at a negative result for an error, so a damaged file yields the
// part read before the damage.
std::vector<std::uint8_t> gunzip(const std::string& path) {
    std::vector<std::uint8_t> out;
    gzFile gz = gzopen(path.c_str(), "rb");
    if (gz == nullptr) return out;
    std::uint8_t buffer[4096];
    int n;
    while ((n = gzread(gz, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
    gzclose(gz);
    return out;
}

// Returns void because the ASSERT macros need that. A failure ends this helper but not the test
// that called it.
void writeGz(const std::string& path, const std::vector<std::uint8_t>& raw) {
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, raw.data(), static_cast<unsigned>(raw.size()));
    // Closing flushes the remaining compressed data, so a write error may not show before this
    // point.
    ASSERT_EQ(gzclose(gz), Z_OK);
}

class ImageEntryTest : public ::testing::Test {
protected:
    TempFolder dir;
    CapturedLog log;
    DocumentSettings settings;
};

// One path and what the entry must derive from it. A folder keeps its trailing slash in imageName.
struct NameCase {
    const char* name;
    const char* path;
    const char* imageName;
    bool folder;
    const char* folderPath;
};
// Lets a failing case print its name in place of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class EntryNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EntryNames, FollowThePath) {
    DocumentSettings settings;
    ImageEntry entry(GetParam().path, settings);
    EXPECT_EQ(entry.imageName, GetParam().imageName);
    EXPECT_EQ(entry.isFolder(), GetParam().folder);
    EXPECT_EQ(entry.folderPath(), GetParam().folderPath);
    // A folder has nothing to edit and so gets no history, while an image entry built this way has
    // its own from the start.
    EXPECT_EQ(entry.parkedUndo != nullptr, !GetParam().folder);
}

// Only the last extension is removed: "images/a.b.c.vl" gives "a.b.c". The slash at the end is
// what marks a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryNames,
    ::testing::Values(NameCase{"Image", "images/cat.vl", "cat", false, "images/"},
                      NameCase{"DotsInName", "images/a.b.c.vl", "a.b.c", false, "images/"},
                      NameCase{"Unnamed", "images/unnamed.vl", "unnamed", false, "images/"},
                      NameCase{"Folder", "images/sketches/", "sketches/", true, "images/sketches/"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(ImageEntryTest, ReadsIntoTheParkedLayers) {
    const auto image = patternImage(6, 4, 3);
    ASSERT_TRUE(writeVlFile((dir / "a.vl"), image, "Test::write()"));
    ImageEntry entry((dir / "a.vl"), settings);
    ASSERT_TRUE(entry.init());
    // Called after init as for any image about to be opened. For a small file the cells are in
    // memory already, and the call just confirms it.
    ASSERT_TRUE(entry.loadParkedCells());
    EXPECT_TRUE(sameImage(entry.parkedLayers, image));
    EXPECT_FALSE(entry.outOfRangeGlyphs);
    // The empty history passed in takes the place of the one the edited image would supply.
    EXPECT_FALSE(entry.hasUnsavedChanges(UndoHistory()));
    EXPECT_EQ(log.countAt(JLog::NOTICE) + log.countAt(JLog::WARNING) + log.countAt(JLog::ERROR), 0);
}

TEST_F(ImageEntryTest, FolderHasNothingToRead) {
    // Adds the slash by hand, since the path of the temporary folder has none and would be taken
    // for an image.
    ImageEntry entry(dir.path().string() + "/", settings);
    EXPECT_TRUE(entry.init());
    EXPECT_TRUE(entry.parkedLayers.empty());
    EXPECT_FALSE(entry.hasUnsavedChanges(UndoHistory()));
}

TEST_F(ImageEntryTest, UnreadableFileIsRefused) {
    ImageEntry entry((dir / "missing.vl"), settings);
    // The scan reports failure through its result and logs the path, so a missing file does not
    // become an empty image.
    EXPECT_FALSE(entry.init());
    EXPECT_EQ(log.lastAt(JLog::ERROR),
              "Unable to open file for reading: " + (dir / "missing.vl") + " | CPathButton::init()");
}

TEST_F(ImageEntryTest, VersionZeroFileIsRewrittenInTheCurrentForm) {
    auto raw = encodeVl(patternImage(3, 2, 2));
    // The version is in the first four bytes. Zeroing them turns a current file into one of
    // version 0 and leaves the rest as it was.
    std::memset(raw.data(), 0, 4);
    const std::string path = (dir / "old.vl");
    writeGz(path, raw);
    ImageEntry entry(path, settings);
    ASSERT_TRUE(entry.init());
    EXPECT_EQ(log.lastAt(JLog::NOTICE), "Updating old file (vlVerno 0): " + path + " | CPathButton::init()");
    const auto rewritten = gunzip(path);
    ASSERT_EQ(rewritten.size(), 144u);
    // The current form starts with 0xFF bytes in the version field, so its first and last byte
    // show that the zeros were replaced.
    EXPECT_EQ(rewritten[0], 0xFF);
    EXPECT_EQ(rewritten[3], 0xFF);
    // Everything after the version field must match the input byte for byte, so the update changes
    // no size and no cell.
    EXPECT_TRUE(std::equal(rewritten.begin() + 4, rewritten.end(), raw.begin() + 4));
    EXPECT_TRUE(sameImage(entry.parkedLayers, patternImage(3, 2, 2)));
}

TEST_F(ImageEntryTest, OldFileThatCannotBeRewrittenIsRefusedAndKept) {
    auto raw = encodeVl(patternImage(3, 2, 1));
    std::memset(raw.data(), 0, 4);
    const std::string path = (dir / "old.vl");
    const int code = inPrivateTmpfs(dir.path(), "size=1m", [&] {
        writeGz(path, raw);
        // Reading still works after the remount and writing fails, so init gets as far as the
        // rewrite and stops there.
        if (::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 20;
        ImageEntry entry(path, settings);
        if (entry.init()) return 10;
        if (log.lastAt(JLog::ERROR) != "Unable to open file for saving: " + path + " | CPathButton::init()")
            return 11;
        // The file is checked inside the callback, because the private mount is gone once the
        // child process ends.
        return gunzip(path) == raw ? 0 : 12;
    });
    if (code == kNoNamespace) GTEST_SKIP() << "no private mount namespace here to mount a read-only tmpfs";
    EXPECT_EQ(code, 0);
}

TEST_F(ImageEntryTest, GlyphBeyondEveryFontLoadsAsSpaceWarnsOnceAndKeepsTheFile) {
    auto image = patternImage(3, 2, 2);
    // The two layers hold one bad glyph each. The test expects one warning in all, so it is given
    // per image and not per cell or layer.
    image[0](1, 1).glyph = 300;
    image[1](0, 0).glyph = 301;
    auto raw = encodeVl(image);
    std::memset(raw.data(), 0, 4);  // even an old version is not rewritten then
    const std::string path = (dir / "wide.vl");
    writeGz(path, raw);
    // Takes the compressed bytes, not the decoded ones. Even a rewrite with equal content could
    // change them, so the comparison shows that the file was not touched.
    const auto before = readBytes(path);

    ImageEntry entry(path, settings);
    ASSERT_TRUE(entry.init());
    EXPECT_TRUE(entry.outOfRangeGlyphs);
    ASSERT_TRUE(entry.loadParkedCells());
    EXPECT_EQ(entry.parkedLayers[0](1, 1).glyph, 32);
    // Just the glyph is replaced; the colours of the cell are kept.
    EXPECT_EQ(entry.parkedLayers[0](1, 1).fore, image[0](1, 1).fore);
    EXPECT_EQ(log.countAt(JLog::WARNING), 1);
    EXPECT_EQ(
        log.lastAt(JLog::WARNING),
        "Image \"" + path +
            "\" contains glyphs exceeding the max index for any loaded font, temporarily converting them "
            "to spaces to prevent crashes | CPathButton::init()");
    EXPECT_EQ(log.countAt(JLog::NOTICE), 0);
    EXPECT_EQ(readBytes(path), before);
}

TEST_F(ImageEntryTest, LargerFontsAdmitMoreGlyphs) {
    auto image = patternImage(3, 2, 1);
    image[0](0, 0).glyph = 300;
    ASSERT_TRUE(writeVlFile((dir / "a.vl"), image, "Test::write()"));
    // Set before the entry reads the file. With 512 glyphs the highest index is 511, so 300 is in
    // range and stays.
    settings.glyphCount = 512;
    ImageEntry entry((dir / "a.vl"), settings);
    ASSERT_TRUE(entry.init());
    EXPECT_FALSE(entry.outOfRangeGlyphs);
    ASSERT_TRUE(entry.loadParkedCells());
    EXPECT_EQ(entry.parkedLayers[0](0, 0).glyph, 300);
}

TEST_F(ImageEntryTest, BlankImageUsesTheDefaultBackground) {
    settings.defaultImageBackground = {10, 20, 30};
    ImageEntry entry((dir / "unnamed.vl"), settings);
    entry.parkBlankImage(4, 2);
    ASSERT_EQ(entry.parkedLayers.size(), 1u);
    // Compares every cell with a layer filled from the configured colour, so a partly filled image
    // would fail.
    EXPECT_TRUE(sameCells(entry.parkedLayers[0], ImageLayer(4, 2, blankImageCell(XColor(10, 20, 30)))));
    EXPECT_EQ(entry.parkedLayers[0](3, 1).fontSlot, kArtFontSlot);
    EXPECT_TRUE(entry.isUnnamed());
}

// An image whose records exceed what the scan reads in full: 1300 x 1300 cells of one layer.
constexpr int kLargeSide = 1300;
// 1300 x 1300 is 1,690,000 cells. If the limit is ever raised past that, this stops the build,
// where the tests below would otherwise quietly take the small-file path.
static_assert(vlRecordBytes(1, kLargeSide, kLargeSide) > ImageEntry::kFullScanBytes);

TEST_F(ImageEntryTest, LargeImageKeepsItsCellsOnDiskUntilTheyAreNeeded) {
    auto image = patternImage(kLargeSide, kLargeSide, 1);
    image[0](kLargeSide - 1, kLargeSide - 1).glyph = 900;  // beyond the font, in the very last cell
    ASSERT_TRUE(writeVlFile((dir / "big.vl"), image, "Test::write()"));
    ImageEntry entry((dir / "big.vl"), settings);
    ASSERT_TRUE(entry.init());
    EXPECT_TRUE(entry.cellsOnDisk());
    EXPECT_TRUE(entry.parkedLayers.empty());
    EXPECT_FALSE(entry.outOfRangeGlyphs);  // not known before the cells are read

    // Now the cells are read, and with them the bad glyph comes to light. A caller must not rely
    // on outOfRangeGlyphs before this has succeeded.
    ASSERT_TRUE(entry.loadParkedCells());
    EXPECT_FALSE(entry.cellsOnDisk());
    EXPECT_TRUE(entry.outOfRangeGlyphs);
    EXPECT_EQ(log.countAt(JLog::WARNING), 1);
    // The expected image is adjusted to what loading makes of glyph 900, a space.
    image[0](kLargeSide - 1, kLargeSide - 1).glyph = 32;
    EXPECT_TRUE(sameImage(entry.parkedLayers, image));
    ASSERT_TRUE(entry.loadParkedCells());  // already in memory: nothing read again
    EXPECT_EQ(log.countAt(JLog::WARNING), 1);
}

// The scan of a large file checks its header; damage further on is found, with the scan's own ERROR,
// when the image is opened.
TEST_F(ImageEntryTest, LargeImageIsRefusedAtScanOrOpenAsItsDamageLies) {
    const auto raw = encodeVl(patternImage(kLargeSide, kLargeSide, 1));
    struct Case {
        const char* name;
        std::size_t keep;  // bytes of the record stream written
        bool scanRefuses;
    };
    // Twelve bytes end within the header, which the scan reads. Half of the stream keeps the
    // header whole and breaks off among the cells, which the scan leaves unread.
    for (const Case& c : {Case{"CutInTheHeader", 12, true}, Case{"CutInTheCells", raw.size() / 2, false}}) {
        const std::string path = dir / (std::string(c.name) + ".vl");
        writeGz(path, std::vector<std::uint8_t>(raw.begin(), raw.begin() + static_cast<long>(c.keep)));
        ImageEntry entry(path, settings);
        // The log is shared by both rounds of the loop, so errors are counted from here.
        const int errors = log.countAt(JLog::ERROR);
        EXPECT_EQ(entry.init(), !c.scanRefuses) << c.name;
        if (!c.scanRefuses) {
            EXPECT_EQ(log.countAt(JLog::ERROR), errors) << c.name;
            EXPECT_FALSE(entry.loadParkedCells()) << c.name;
            // A failed load leaves the entry marked as having its cells on disk, so it is not
            // mistaken for a loaded image without layers.
            EXPECT_TRUE(entry.cellsOnDisk()) << c.name;
        }
        // Either way the damage is reported once: by the scan in the first case, by the load in
        // the second.
        EXPECT_EQ(log.countAt(JLog::ERROR), errors + 1) << c.name;
        EXPECT_EQ(log.lastAt(JLog::ERROR),
                  "Unable to read image file, it ends early: " + path + " | CPathButton::init()")
            << c.name;
    }
}

}  // namespace
