/*
 * Runs argument lists through CommandLine::parse() and compares the resulting fields with expected
 * ones. Each row of the table holds a name, the arguments and a CommandLine built by with(), which
 * starts from the defaults and changes just what the row is about. The one test body puts a
 * program path in front, parses, and checks the fields one by one, so a field changed by mistake
 * fails as well as one left unset. A row that expects a plain CommandLine{} therefore states that
 * its arguments are ignored.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/shell/CommandLine.h"

namespace {

struct ArgsCase {
    const char* name;
    std::vector<const char*> args;  // after the program path
    CommandLine expected;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

// Takes a plain function pointer, which the table's lambdas convert to because they capture
// nothing.
CommandLine with(void (*set)(CommandLine&)) {
    CommandLine c;
    set(c);
    return c;
}

class CommandLineArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(CommandLineArgs, SetTheirFields) {
    // The first entry stands for the program path, so a row's own arguments begin at index 1, as
    // in main().
    std::vector<const char*> argv{"/opt/velmora/velmora"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    CommandLine got;
    got.parse(static_cast<int>(argv.size()), argv.data());
    const CommandLine& want = GetParam().expected;
    // Separate checks name the field that differs.
    EXPECT_EQ(got.version, want.version);
    EXPECT_EQ(got.showFatal, want.showFatal);
    EXPECT_EQ(got.kestrine, want.kestrine);
    EXPECT_EQ(got.uniqueGlyphs, want.uniqueGlyphs);
    EXPECT_EQ(got.exportAll, want.exportAll);
    EXPECT_EQ(got.txtSource, want.txtSource);
    EXPECT_EQ(got.pngSource, want.pngSource);
    EXPECT_EQ(got.createName, want.createName);
    EXPECT_EQ(got.openPath, want.openPath);
    EXPECT_EQ(got.exportPath, want.exportPath);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineArgs,
    ::testing::Values(
        ArgsCase{"NoArguments", {}, CommandLine{}},
        ArgsCase{
            "Flags", {"-showFatal", "-kestrine", "-uniqueGlyphs", "-exportAll"}, with([](CommandLine& c) {
                c.showFatal = c.kestrine = c.uniqueGlyphs = c.exportAll = true;
            })},
        ArgsCase{"Version", {"--version"}, with([](CommandLine& c) { c.version = true; })},
        ArgsCase{"VersionWholeArgumentOnly", {"-version", "--versions"}, CommandLine{}},
        ArgsCase{"FlagsMatchWholeArgumentOnly", {"-showFatalX", "x-kestrine", "-EXPORTALL"}, CommandLine{}},
        ArgsCase{"OpenAppendsVl", {"-open:foo"}, with([](CommandLine& c) { c.openPath = "foo.vl"; })},
        ArgsCase{"OpenKeepsVl", {"-open:foo.vl"}, with([](CommandLine& c) { c.openPath = "foo.vl"; })},
        ArgsCase{"OpenVlAnywhere", {"-open:a.vl/b"}, with([](CommandLine& c) { c.openPath = "a.vl/b"; })},
        ArgsCase{"OpenInsideArgument", {"x-open:y"}, with([](CommandLine& c) { c.openPath = "y.vl"; })},
        ArgsCase{"ExportAppendsVl", {"-export:b"}, with([](CommandLine& c) { c.exportPath = "b.vl"; })},
        ArgsCase{"OpenAndExport", {"-open:a", "-export:b"}, with([](CommandLine& c) {
                     c.openPath = "a.vl";
                     c.exportPath = "b.vl";
                 })},
        ArgsCase{"CreateCutsAtLastVl", {"-create:bar.vl.vl"}, with([](CommandLine& c) {
                     // Only the last .vl is cut, so bar.vl.vl keeps its first one and becomes
                     // bar.vl.
                     c.createName = "bar.vl";
                 })},
        ArgsCase{"CreatePlain", {"-create:sub/bar"}, with([](CommandLine& c) { c.createName = "sub/bar"; })},
        ArgsCase{"ValueAfterFirstColon", {"-txt2vl:C:/art/a.txt"}, with([](CommandLine& c) {
                     // The value starts after the first colon, so the colon of the drive letter
                     // stays in it.
                     c.txtSource = "C:/art/a.txt";
                 })},
        ArgsCase{"Png", {"-png2vl:sheet.png"}, with([](CommandLine& c) { c.pngSource = "sheet.png"; })},
        ArgsCase{"EmptyValueIgnored", {"-txt2vl:"}, CommandLine{}},
        ArgsCase{"EmptyValueKeepsEarlier", {"-open:a", "-open:"}, with([](CommandLine& c) {
                     // The second, empty -open: does not clear the path set by the first.
                     c.openPath = "a.vl";
                 })},
        ArgsCase{
            "LaterOverwrites", {"-create:a", "-create:b"}, with([](CommandLine& c) { c.createName = "b"; })},
        ArgsCase{"FirstRuleWins", {"-txt2vl:-open:x"}, with([](CommandLine& c) { c.txtSource = "-open:x"; })},
        ArgsCase{"FileSystemSwitchesIgnored",
                 {"-basedir:/data", "-nonportable", "-customFilePath:/x", "junk"},
                 CommandLine{}}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
