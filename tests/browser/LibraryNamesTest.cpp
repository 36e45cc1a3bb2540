/*
 * Checks three naming rules on plain strings: which name a duplicated image gets, which image
 * names are refused, and which paths count as lying inside a folder. The first two are tables
 * whose rows carry both the input and the expected answer, and one test body runs for each row
 * under the row's own name. The third is a list of direct assertions.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/browser/LibraryNames.h"
#include "tests/support/CaseName.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct DuplicateCase {
    const char* name;
    std::string image;
    std::set<std::string> taken;
    std::string copy;
};

class DuplicateNames : public ::testing::TestWithParam<DuplicateCase> {};

TEST_P(DuplicateNames, FirstFreeName) {
    const DuplicateCase& c = GetParam();
    // The probe answers from the row's set, so no files are needed. With foo7, foo8 and foo9
    // taken, the trailing 7 is counted up to 10 and gives foo10; a name without digits starts at
    // 2.
    EXPECT_EQ(duplicateName(c.image, [&](const std::string& n) { return c.taken.count(n) != 0; }), c.copy);
}

// The last row has nothing taken and still gets a new name, because counting starts one past the
// number. Its digits exceed a long long, so the nines must carry into a one followed by zeros.
INSTANTIATE_TEST_SUITE_P(
    Table, DuplicateNames,
    ::testing::Values(DuplicateCase{"TwoFree", "foo", {"foo"}, "foo2"},
                      DuplicateCase{"TwoTaken", "foo", {"foo", "foo2"}, "foo3"},
                      DuplicateCase{"TwoAndThreeTaken", "foo", {"foo", "foo2", "foo3"}, "foo4"},
                      DuplicateCase{"Digits", "foo7", {"foo7"}, "foo8"},
                      DuplicateCase{"DigitsSkipTaken", "foo7", {"foo7", "foo8", "foo9"}, "foo10"},
                      DuplicateCase{"LeadingZerosDropped", "a007", {"a007"}, "a8"},
                      DuplicateCase{"AllZeros", "b00", {"b00"}, "b1"},
                      DuplicateCase{"OnlyDigits", "99", {"99"}, "100"},
                      DuplicateCase{
                          "RunBeyondLongLong", "x99999999999999999999999", {}, "x100000000000000000000000"}),
    caseName<DuplicateCase>);

struct RefusalCase {
    const char* name;
    std::string text;
    bool refused;
};

class ImageNames : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ImageNames, RefusesNamesThatLeaveTheFolder) {
    // Compares only whether a refusal exists, not its wording.
    EXPECT_EQ(imageNameRefusal(GetParam().text).has_value(), GetParam().refused);
}

// The explicit length 3 keeps the zero byte inside the string; without it the text would end after
// "a" and pass as a plain name.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageNames,
    ::testing::Values(RefusalCase{"Plain", "bar", false}, RefusalCase{"WithDotsInside", "a..b", false},
                      RefusalCase{"WithSpace", "my picture", false}, RefusalCase{"Empty", "", true},
                      RefusalCase{"Slash", "sub/bar", true}, RefusalCase{"Backslash", "..\\bar", true},
                      RefusalCase{"ParentFolder", "..", true}, RefusalCase{"Dot", ".", true},
                      RefusalCase{"Control", std::string("a\0b", 3), true},
                      RefusalCase{"Newline", "a\nb", true}, RefusalCase{"Unnamed", "unnamed", true},
                      RefusalCase{"UnnamedPrefix", "unnamed2", false}),
    caseName<RefusalCase>);

TEST(InsideFolder, OnlyPathsBelowTheRootWithoutParentSteps) {
    EXPECT_TRUE(isInsideFolder("images/a.vl", "images"));
    EXPECT_TRUE(isInsideFolder("images/sub/a.vl", "images"));
    EXPECT_TRUE(isInsideFolder("images/a..b.vl", "images"));
    EXPECT_FALSE(isInsideFolder("images/../a.vl", "images"));
    EXPECT_FALSE(isInsideFolder("images/sub/../../a.vl", "images"));
    // Sharing the leading text is not enough: the root has to end at a separator.
    EXPECT_FALSE(isInsideFolder("imagesX/a.vl", "images"));
    EXPECT_FALSE(isInsideFolder("images/", "images"));
    EXPECT_FALSE(isInsideFolder("other/a.vl", "images"));
    EXPECT_FALSE(isInsideFolder("a.vl", ""));
}

}  // namespace
