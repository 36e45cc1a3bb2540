// HelpTable: the rows of the help overlay, filled into CCommands once at start-up.
// Each row is a key hint and an action. A row with a hint and an empty action is a section heading; a
// row with both empty is a blank spacer (two open the table, one precedes every heading after the
// first).
// Errors: none; static data. Threading: read-only, any thread.
#pragma once

#include <span>

struct HelpRow {
    const char* keys;    // key hint, or the section name of a heading
    const char* action;  // what the keys do; empty for headings and spacers
};

std::span<const HelpRow> helpTable();
