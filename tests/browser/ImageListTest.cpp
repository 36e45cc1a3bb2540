// The browser's list model on its own: collapsing, bringing a row into view, scrolling past collapsed
// rows and where the navigation commands lead, on a small tree without any console.
#include <gtest/gtest.h>

#include <array>

#include "app/browser/ImageList.h"
#include "app/commands/CommandTable.h"

namespace {

// 0 start-up image, 1 "a", 2 "f/" with 3 "b" and 4 "c", 5 "g/" with 6 "d".
class ImageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::array<std::pair<int, bool>, 7> shape = {
            {{0, false}, {1, false}, {1, true}, {2, false}, {2, false}, {1, true}, {2, false}}};
        for (std::size_t i = 0; i < shape.size(); ++i) {
            rows_[i].depth = shape[i].first;
            rows_[i].folder = shape[i].second;
            list_.insert(static_cast<int>(i), rows_[i]);
        }
    }
    std::array<ListRow, 7> rows_{};
    ImageList list_;
};

TEST_F(ImageListTest, CollapsedFolderLeavesItsImagesOutUntilOneIsBroughtIntoView) {
    EXPECT_EQ(list_.parentOf(4), 2);
    EXPECT_EQ(list_.parentOf(1), -1);
    rows_[2].collapsed = true;
    list_.applyCollapse();
    EXPECT_TRUE(rows_[3].hiddenByCollapse);
    EXPECT_TRUE(rows_[4].hiddenByCollapse);
    EXPECT_FALSE(rows_[6].hiddenByCollapse);
    EXPECT_EQ(list_.lastOnRows(0, 4), 5);  // 0, 1, 2, 5
    EXPECT_EQ(list_.imageCount(), 5);

    list_.bringIntoView(4, 2);
    EXPECT_FALSE(rows_[2].collapsed);
    EXPECT_FALSE(rows_[4].hiddenByCollapse);
    EXPECT_EQ(list_.firstShown, 3);  // the screenful of two that ends with row 4
}

TEST_F(ImageListTest, ScrollingCountsOnlyListedRowsAndCollapseAllGoesBackToTheTop) {
    rows_[2].collapsed = true;
    list_.applyCollapse();
    EXPECT_EQ(list_.scrollTarget(1, 3), 1);
    list_.firstShown = 5;
    EXPECT_EQ(list_.scrollTarget(-2, 3), 1);  // back over 2 and 1; 3 and 4 are left out
    EXPECT_TRUE(list_.collapseAll(true));
    EXPECT_EQ(list_.firstShown, 0);
    EXPECT_TRUE(rows_[6].hiddenByCollapse);
    EXPECT_TRUE(list_.collapseAll(false));
    EXPECT_FALSE(list_.collapseAll(false));
}

TEST_F(ImageListTest, NavigationLeadsToTheNearestImageOfTheAskedDirection) {
    struct Case {
        int current;
        int command;
        int target;
    };
    const Case cases[] = {
        {4, Cmd::browse_start, 0},  {0, Cmd::browse_end, 6},   {3, Cmd::browse_up, 1},
        {1, Cmd::browse_down, 3},   {6, Cmd::browse_down, -1}, {6, Cmd::browse_updir, 3},
        {4, Cmd::browse_updir, 0},  {1, Cmd::browse_dndir, 3}, {3, Cmd::browse_dndir, 6},
        {6, Cmd::browse_dndir, -1},
    };
    for (const Case& c : cases) {
        list_.currentEntry = c.current;
        EXPECT_TRUE(ImageList::isNavigation(c.command));
        EXPECT_EQ(list_.navigationTarget(c.command), c.target) << "from " << c.current << " by " << c.command;
    }
    EXPECT_FALSE(ImageList::isNavigation(Cmd::browse_reload));
}

}  // namespace
