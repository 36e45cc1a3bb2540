/*
 * Checks the rows that helpTable() returns: how many there are, the order of the ten headings, the
 * blank rows between sections and the key names of the layer entries. Two predicates sort rows by
 * which of their two texts is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/HelpTable.h"

namespace {

bool isBlank(const HelpRow& row) { return std::string(row.keys).empty() && std::string(row.action).empty(); }
// A heading has text in the keys column and nothing beside it, so an entry with an empty action
// would count as a section here.
bool isHeading(const HelpRow& row) {
    return !std::string(row.keys).empty() && std::string(row.action).empty();
}

TEST(HelpTable, HasTenSectionsSeparatedByBlankRows) {
    const auto rows = helpTable();
    ASSERT_EQ(rows.size(), 59u);
    EXPECT_TRUE(isBlank(rows[0]));
    EXPECT_TRUE(isBlank(rows[1]));
    std::vector<std::string> headings;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(std::string(rows[i].keys).empty() && !std::string(rows[i].action).empty())
            << "row " << i;
        if (!isHeading(rows[i])) continue;
        headings.push_back(rows[i].keys);
        // The blank rows 0 and 1 put the first heading at index 2 or later, so i - 1 stays in
        // range.
        EXPECT_TRUE(isBlank(rows[i - 1])) << "row before " << rows[i].keys;
        EXPECT_FALSE(isBlank(rows[i + 1])) << "section " << rows[i].keys << " is empty";
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Font", "Palette", "Drawing", "Apply", "Canvas", "Layers",
                                                  "Picker", "Browse", "Image", "General"}));
    EXPECT_STREQ(rows.back().keys, "F3");
    EXPECT_STREQ(rows.back().action, "Options");
}

// The layer keys reach all nine layers an image can have.
TEST(HelpTable, LayerKeysNameAllNineLayers) {
    std::vector<std::string> layerRows;
    for (const HelpRow& row : helpTable()) {
        const std::string action = row.action;
        if (action == "Activate Layer" || action == "Toggle Layer Hide") layerRows.push_back(row.keys);
    }
    EXPECT_EQ(layerRows, (std::vector<std::string>{"1~9", "Ctrl-1~9"}));
}

}  // namespace
