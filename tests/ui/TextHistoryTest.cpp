// The Text tool's history: what is kept and how Up and Down browse it.
#include <gtest/gtest.h>

#include "app/ui/TextHistory.h"

namespace {

TEST(TextHistory, KeepsNonEmptyTextsWithoutImmediateRepeats) {
    TextHistory history;
    history.add("one");
    history.add("");
    history.add("one");
    history.add("two");
    history.add("one");
    EXPECT_EQ(history.texts(), (std::vector<std::string>{"one", "two", "one"}));
    EXPECT_EQ(history.browsePosition(), 3u);
}

TEST(TextHistory, UpAndDownBrowseAndDownPastTheEndEmpties) {
    TextHistory history;
    std::string entry = "typed";
    EXPECT_FALSE(history.previous(entry));
    EXPECT_EQ(entry, "typed");
    history.add("a");
    history.add("b");
    EXPECT_TRUE(history.previous(entry));
    EXPECT_EQ(entry, "b");
    EXPECT_TRUE(history.previous(entry));
    EXPECT_EQ(entry, "a");
    EXPECT_FALSE(history.previous(entry));  // at the first: stays
    EXPECT_EQ(entry, "a");
    history.next(entry);
    EXPECT_EQ(entry, "b");
    history.next(entry);
    EXPECT_EQ(entry, "");
    history.next(entry);
    EXPECT_EQ(entry, "");
    EXPECT_EQ(history.browsePosition(), 2u);
    history.previous(entry);
    history.resetBrowse();  // Escape in the entry
    EXPECT_EQ(history.browsePosition(), 2u);
}

}  // namespace
