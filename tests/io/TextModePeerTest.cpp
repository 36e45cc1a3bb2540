// An independent reader of XBin and BIN pictures (the "ansilove" renderer) draws our exports; every
// cell of its picture must show only the colours of our cell: its fore and back colour, and only the
// back colour for a space.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/io/BinFormat.h"
#include "app/io/TextModeColors.h"
#include "app/io/XBinFormat.h"
#include "tests/io/TextModeTestSupport.h"
#include "tests/support/PngImage.h"
#include "tests/support/RunProcess.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/TempFolder.h"

using namespace textmodetest;

namespace {

constexpr int kCellW = 8;  // the renderer's default font, drawn 8 pixels wide
constexpr int kCellH = 16;

const char* const kRenderer = "/usr/bin/ansilove";

class TextModePeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kRenderer)) GTEST_SKIP() << "ansilove is not installed";
    }
    bool render(const std::string& name, const std::string& bytes, const std::vector<std::string>& options,
                PngImage& picture) {
        const std::string input = dir_.write(name, bytes);
        std::vector<std::string> args{"-q", "-b", "8"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", dir_ / "piece.png", input});
        const ProcessResult r = runProcess(kRenderer, args, dir_.path().string(), 60);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return r.exitCode == 0 && picture.load(dir_ / "piece.png");
    }
    static void expectSameCells(const CellImage& image, const PngImage& picture) {
        ASSERT_EQ(picture.width, image.width * kCellW);
        ASSERT_EQ(picture.height, image.height * kCellH);
        int faults = 0;
        for (int y = 0; y < image.height && faults < 5; ++y) {
            for (int x = 0; x < image.width && faults < 5; ++x) {
                const CellImageCell& c = image.at(x, y);
                bool sawBack = false;
                for (int py = 0; py < kCellH; ++py) {
                    for (int px = 0; px < kCellW; ++px) {
                        const std::uint8_t* p = picture.at(x * kCellW + px, y * kCellH + py);
                        const XColor got(p[0], p[1], p[2]);
                        sawBack = sawBack || got == c.back;
                        if (got == c.back || (c.glyph != 32 && got == c.fore)) continue;
                        ADD_FAILURE() << "cell " << x << "," << y << " glyph " << c.glyph << " pixel " << px << ","
                                      << py << " is " << got.toBraceText() << ", ours " << c.fore.toBraceText()
                                      << " on " << c.back.toBraceText();
                        ++faults;
                        py = kCellH;
                        break;
                    }
                }
                if (!sawBack && c.glyph == 32) ++faults;
            }
        }
    }

    TempFolder dir_;
};

const std::vector<XColor> kStandard(kPcColors.begin(), kPcColors.end());

TEST_F(TextModePeer, DrawsOurXBinWithTheImagesColours) {
    ScopedLog log;
    // The standard sixteen, and colours of our own that a 6-bit palette holds exactly.
    std::vector<XColor> own;
    for (int i = 0; i < 16; ++i) own.emplace_back(sixBitTo8(i * 4), sixBitTo8(63 - i * 3), sixBitTo8((i * 11) % 64));
    for (const auto& colors : {kStandard, own}) {
        const CellImage image = randomImage(45, 7, colors, 11);
        PngImage picture;
        ASSERT_TRUE(render("piece.xb", encodeXBin(image), {}, picture));
        expectSameCells(image, picture);
    }
}

TEST_F(TextModePeer, DrawsOurBinWithTheImagesColours) {
    ScopedLog log;
    const CellImage image = randomImage(kBinDefaultWidth, 6, kStandard, 5);
    PngImage picture;
    // BIN files have no flag for sixteen back colours: the renderer is told.
    ASSERT_TRUE(render("piece.bin", encodeBin(image), {"-i"}, picture));
    expectSameCells(image, picture);
}

}  // namespace
