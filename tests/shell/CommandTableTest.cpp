// The binding table is the one place where keys meet commands: a duplicate or a binding the command
// manager can never produce would silently lose a command, so the table is checked as a whole.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "app/commands/CommandTable.h"
#include "tests/support/CaseName.h"

namespace {

// Identifies a row in failure messages; the name alone would not do, since a name can occur in
// more than one domain.
std::string describe(const CommandBinding& b) {
    return std::string(b.name) + " (domain " + std::to_string(b.domain) + ", id " + std::to_string(b.id) +
           ")";
}

// Characters the command manager rewrites while Shift is down ("1" becomes "!", Shift cleared) and the
// characters it rewrites them to.
const std::string kShiftRewritten = "',-./0123456789;=[\\]`";
// Matches kShiftRewritten position by position: the sixth character there is 0 and here is ), the
// seventh 1 and !. Both strings have to change together.
const std::string kShiftProduced = "\"<_>?)!@#$%^&*(:+{|}~";

// Range and count together rule out gaps: if no id lies outside 5 to 203 and there are 199
// different ones, each number in between is used. A set is needed because one id may have several
// rows, as help and help_alt do with 117.
TEST(CommandTable, IdsCoverTheProgramRangeWithoutGaps) {
    std::set<int> ids;
    for (const CommandBinding& b : programCommands()) {
        EXPECT_GE(b.id, Cmd::kFirst) << describe(b);
        EXPECT_LE(b.id, Cmd::kLast) << describe(b);
        ids.insert(b.id);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(Cmd::kLast - Cmd::kFirst + 1));
    EXPECT_EQ(Cmd::kFirst, 5);
    EXPECT_EQ(Cmd::kLast, 203);
}

// Equal neighbours are allowed, a step back is not. The final check also fails for an empty table,
// or for one that ends before the modal domain.
TEST(CommandTable, DomainsAscendSoEachCanBeRegisteredInOrder) {
    int previous = 0;
    for (const CommandBinding& b : programCommands()) {
        EXPECT_GE(b.domain, previous) << describe(b);
        EXPECT_LT(b.domain, kProgramDomainCount) << describe(b);
        previous = b.domain;
    }
    EXPECT_EQ(previous, DOMAIN_MODAL);
}

TEST(CommandTable, NoTwoBindingsOfOneDomainMatchTheSameEvent) {
    using Event = std::tuple<int, bool, int, bool, bool, bool, bool>;
    std::map<Event, const CommandBinding*> seen;
    for (const CommandBinding& b : programCommands()) {
        // The id is left out on purpose: two rows with the same domain, key or button, modifiers
        // and press or release collide even if they name different commands. The domain is
        // included, so the same key may serve in two domains.
        Event event{b.domain, b.isKey, b.code, b.shift, b.ctrl, b.alt, b.onPress};
        // emplace() keeps the earlier row when the event is already there, so the message can name
        // both rows.
        auto [it, inserted] = seen.emplace(event, &b);
        EXPECT_TRUE(inserted) << describe(b) << " repeats the binding of " << describe(*it->second);
    }
}

TEST(CommandTable, EveryNameStandsForOneIdentifier) {
    std::map<std::string, int> idOfName;
    std::map<int, std::set<int>> domainsOfId;
    for (const CommandBinding& b : programCommands()) {
        // canvas_s names both the southward shift and the saturation step; names only appear in messages.
        if (b.id == Cmd::canvas_hsv_s) {
            EXPECT_STREQ(b.name, "canvas_s");
            continue;
        }
        // The first row with a name fixes its id, and later rows with that name must agree. The
        // reverse is not demanded: two names may share an id.
        auto [it, inserted] = idOfName.emplace(b.name, b.id);
        EXPECT_EQ(it->second, b.id) << describe(b);
        domainsOfId[b.id].insert(b.domain);
    }
    // Only the layer keys are bound in two domains, so they work in paint and in browse mode.
    for (const auto& [id, domains] : domainsOfId) {
        // Relies on the ids from layer_act1 to layer_act9 being consecutive.
        const bool layerKey = id >= Cmd::layer_act1 && id <= Cmd::layer_act9;
        EXPECT_EQ(domains.size(), layerKey ? 2u : 1u) << "id " << id;
        if (layerKey) {
            EXPECT_EQ(domains, (std::set<int>{DOMAIN_PAINT, DOMAIN_BROWSE})) << "id " << id;
        }
    }
}

// Checks the rows against the way events arrive. Mouse rows have button codes 1 to 5; key rows
// must not ask for a character and Shift state that the rewriting described above rules out.
TEST(CommandTable, EveryKeyBindingCanBeProducedByTheCommandManager) {
    for (const CommandBinding& b : programCommands()) {
        if (!b.isKey) {
            EXPECT_GE(b.code, 1) << describe(b);
            EXPECT_LE(b.code, 5) << describe(b);
            continue;
        }
        // Letters arrive lower case with the Shift flag, never as capitals.
        EXPECT_FALSE(b.code >= 'A' && b.code <= 'Z') << describe(b);
        // Codes from 128 up, such as 285 for quit, are not characters, so the Shift strings do not
        // apply to them.
        if (b.code < 128) {
            const char c = static_cast<char>(b.code);
            // Example: '1' with Shift arrives as '!' without Shift, so a row for '1' plus Shift
            // would wait for an event that does not come.
            if (b.shift) {
                EXPECT_EQ(kShiftRewritten.find(c), std::string::npos) << describe(b) << " never fires";
            }
            // The other half of the same rule: '!' arrives with Shift already cleared, so a row
            // for it must not ask for Shift.
            if (kShiftProduced.find(c) != std::string::npos) {
                EXPECT_FALSE(b.shift) << describe(b) << " never fires";
            }
        }
    }
}

struct BindingCase {
    const char* name;
    int domain;
    int id;
    bool isKey;
    int code;
    bool shift, ctrl, alt, onPress;
};
using tabletest::PrintTo;

class NotableBinding : public ::testing::TestWithParam<BindingCase> {};

// Looks a row up by name and domain, then by its full event. The id is compared only after the
// event matches, so a wrong id is reported as such and not as a missing row.
TEST_P(NotableBinding, IsInTheTable) {
    const BindingCase& want = GetParam();
    int found = 0;
    for (const CommandBinding& b : programCommands()) {
        if (std::string(b.name) != want.name || b.domain != want.domain) continue;
        if (b.isKey == want.isKey && b.code == want.code && b.shift == want.shift && b.ctrl == want.ctrl &&
            b.alt == want.alt && b.onPress == want.onPress) {
            EXPECT_EQ(b.id, want.id);
            // Counting on instead of stopping at the first match makes a repeated row fail too.
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

// The samples cover both ways of writing a shifted key: apply_o_glyph is 'g' with Shift set, while
// layer_togL1 is '!' with Shift clear. The last flag is false for rows that fire on release, such
// as lmb_released and drag_stop.
INSTANTIATE_TEST_SUITE_P(
    Table, NotableBinding,
    ::testing::Values(BindingCase{"quit", 0, 13, true, 285, false, false, true, true},
                      BindingCase{"lmb_released", 0, 6, false, 1, true, true, false, false},
                      BindingCase{"drag_stop", 0, 8, true, ' ', false, false, true, false},
                      BindingCase{"help", 1, 117, true, 282, false, false, false, true},
                      BindingCase{"help_alt", 1, 117, true, '?', false, false, false, true},
                      BindingCase{"latest_image", 1, 19, true, '\t', false, true, false, true},
                      BindingCase{"font_prev2", 2, 33, false, 5, false, true, false, true},
                      BindingCase{"layer_togL1", 2, 102, true, '!', false, false, false, true},
                      BindingCase{"layer_togL9", 2, 110, true, '(', false, false, false, true},
                      BindingCase{"apply_o_glyph", 2, 68, true, 'g', true, false, false, true},
                      BindingCase{"channel_b_b", 2, 77, true, 'b', true, true, true, true},
                      BindingCase{"canvas_nw", 3, 126, true, 263, false, false, false, true},
                      BindingCase{"canvas_cel1_w", 3, 137, true, 276, true, false, false, true},
                      BindingCase{"canvas_cel2ne", 3, 140, true, 265, true, true, false, true},
                      BindingCase{"pixel_coord", 3, 164, true, 293, false, true, false, true},
                      BindingCase{"browse_delete", 4, 178, false, 1, true, true, true, true},
                      BindingCase{"layer_act9", 4, 92, true, '9', false, false, false, true},
                      BindingCase{"picker_#", 5, 188, true, '#', false, false, false, true},
                      BindingCase{"close_help2", 8, 194, true, '?', false, false, false, true},
                      BindingCase{"close_modal", 9, 197, true, 27, false, false, false, true}),
    [](const auto& tc) {
        // The domain is part of the test name because a command can be bound in two domains, as
        // layer_act9 is, and test names must differ.
        std::string name = std::string(tc.param.name) + "_in_" + std::to_string(tc.param.domain);
        for (char& c : name) {
            // GoogleTest accepts just letters, digits and underscores here, so picker_# in domain
            // 5 becomes picker___in_5. The cast keeps a negative char away from isalnum().
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

}  // namespace
