/*
 * Feeds lists of argument strings to parseServerOptions, which hands back the parsed options
 * together with an error text that is empty on success. Accepted lines are checked value by value,
 * refused ones sit in a table that asks just for some error text, so a new refusal needs a row and
 * no new test body. normalisedPath is checked apart from the parser.
 */
#include "app/server/ServerOptions.h"

#include <gtest/gtest.h>

TEST(ServerOptions, DefaultsListenOnThisMachineOnly) {
    const auto parsed = parseServerOptions({"art.vl"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.bind, "127.0.0.1");
    EXPECT_EQ(parsed.options.port, 8000);
    EXPECT_EQ(parsed.options.path, "/");
    EXPECT_EQ(parsed.options.autosaveSeconds, 0);
}

TEST(ServerOptions, ReadsEveryOption) {
    // Port 0 is accepted, and the file name may stand between options.
    const auto parsed = parseServerOptions({"--port", "0", "art.ans", "--bind", "0.0.0.0", "--path", "/Room",
                                            "--password-file", "pw.txt", "--autosave", "60"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    EXPECT_EQ(parsed.options.file, "art.ans");
    EXPECT_EQ(parsed.options.port, 0);
    EXPECT_EQ(parsed.options.bind, "0.0.0.0");
    EXPECT_EQ(parsed.options.passwordFile, "pw.txt");
    EXPECT_EQ(parsed.options.autosaveSeconds, 60);
}

struct BadLine {
    const char* name;
    std::vector<std::string> arguments;
};

class ServerOptionsRefuse : public ::testing::TestWithParam<BadLine> {};

TEST_P(ServerOptionsRefuse, WithAReason) { EXPECT_FALSE(parseServerOptions(GetParam().arguments).error.empty()); }

// Numbers are judged whole: 80x is refused, not read as 80, and 65536 is one past the highest TCP
// port.
INSTANTIATE_TEST_SUITE_P(Table, ServerOptionsRefuse,
                         ::testing::Values(BadLine{"NoFile", {}}, BadLine{"PortTooHigh", {"a.vl", "--port", "65536"}},
                                           BadLine{"PortText", {"a.vl", "--port", "80x"}},
                                           BadLine{"AutosaveNegative", {"a.vl", "--autosave", "-1"}},
                                           BadLine{"TwoFiles", {"a.vl", "b.vl"}},
                                           BadLine{"UnknownOption", {"a.vl", "--tls"}},
                                           BadLine{"TwoPasswords", {"a.vl", "--password", "x", "--password-file", "f"}},
                                           BadLine{"MissingValue", {"a.vl", "--bind"}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(ServerOptions, PathsCompareDecodedAndWithoutCase) {
    EXPECT_EQ(normalisedPath("/My%20Room"), "/my room");
    EXPECT_EQ(normalisedPath("room"), "/room");
    // zz are no hex digits, so the text stays as it is and is no error.
    EXPECT_EQ(normalisedPath("/%zz"), "/%zz");
    EXPECT_EQ(normalisedPath(""), "/");
}
