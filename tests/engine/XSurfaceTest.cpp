/*
 * Checks how large a surface XSurface agrees to make and how it explains a refusal. A table feeds
 * sizes and amounts of memory to refusal(), which answers with an empty string or a reason, so
 * huge sizes are judged without being allocated. Separate tests pin the byte count of a surface
 * and show that a refused create() leaves its reason in SDL's error text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/XSurface.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct RefusalCase {
    const char* name;
    // 64 bits wide so that a side of 1 << 32 arrives whole; cut to 32 bits it would be 0 and count
    // as no picture.
    std::int64_t width, height;
    std::uint64_t available;  // bytes of memory available, 0 = not known
    std::string says;         // part of the refusal, "" when the surface can be made
};

class SurfaceRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SurfaceRefusal, NamesTheSizeAndWhy) {
    const RefusalCase& c = GetParam();
    // At four bytes a pixel, 20000 x 40000 takes 3200000000 bytes and is refused although
    // 3221225472 are available, so some memory has to stay free.
    const std::string why = XSurface::refusal(c.width, c.height, true, c.available);
    if (c.says.empty()) {
        EXPECT_EQ(why, "");
    } else {
        EXPECT_NE(why.find(std::to_string(c.width) + "x" + std::to_string(c.height) + " pixels"),
                  std::string::npos)
            << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

// 2500 x 2500 cells are the largest image; 8 x 16 the default font of a 1080-row desktop and 20 x 36
// the largest shipped set.
INSTANTIATE_TEST_SUITE_P(
    Table, SurfaceRefusal,
    ::testing::Values(RefusalCase{"Small", 40, 36, 0, ""},
                      RefusalCase{"LargestImageAtTheDefaultFont", 20000, 40000, 16 * kGiB, ""},
                      RefusalCase{"LargestImageAtTheLargestFont", 50000, 90000, 64 * kGiB,
                                  "need 18000000000 bytes, more than the 4294967296"},
                      RefusalCase{"ShortOfMemory", 20000, 40000, 3 * kGiB,
                                  "more than the memory available (3221225472 bytes) allows"},
                      RefusalCase{"SideBeyondThePngLimit", 1000001, 1, 0, "side longer than 1000000"},
                      RefusalCase{"SidesBeyondAnInt", std::int64_t{1} << 32, 2, 0, "side longer"},
                      RefusalCase{"NoWidth", 0, 10, 0, "is no picture"},
                      RefusalCase{"NegativeHeight", 10, -1, 0, "is no picture"}),
    caseName<RefusalCase>);

TEST(SurfaceSize, RowsArePaddedToFourBytes) {
    // Three pixels of three bytes make 9, padded to 12 a row; with true a pixel takes four bytes
    // and the 12 need no padding.
    EXPECT_EQ(XSurface::byteSize(3, 2, false), 24u);
    EXPECT_EQ(XSurface::byteSize(3, 2, true), 24u);
    EXPECT_EQ(XSurface::byteSize(20000, 40000, true), 3200000000u);
    EXPECT_EQ(XSurface::byteSize(0, 5, true), 0u);
}

TEST(SurfaceSize, RefusedSurfaceIsNotMadeAndSaysWhy) {
    ASSERT_EQ(SDL_Init(0), 0);
    XSurface holder;
    // A surface is made first, so that the null pointer below shows the refused call dropping it.
    ASSERT_TRUE(holder.create(4, 4, true));
    EXPECT_FALSE(holder.create(50000, 90000, true));
    EXPECT_EQ(holder.get(), nullptr) << "the old surface is gone, no new one was made";
    EXPECT_NE(std::string(SDL_GetError()).find("18000000000 bytes"), std::string::npos) << SDL_GetError();
    SDL_Quit();
}

TEST(SurfaceSize, AvailableMemoryIsKnownHere) {
    // Linux reports MemAvailable; without it only the fixed limits would hold.
    EXPECT_GT(XSurface::availableMemory(), 0u);
}

}  // namespace
