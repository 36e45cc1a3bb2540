// Upload::sendString's report of a send that did not take the whole text: the text is quoted up to
// 999 bytes, longer ones are not.
#include "app/net/Upload.h"

#include <gtest/gtest.h>

#include <string>

#include "app/net/TcpConnection.h"
#include "tests/support/CaseName.h"
#include "tests/support/ScopedLog.h"

namespace {

using tabletest::caseName;
using tabletest::PrintTo;

struct WriteCase {
    std::string name;
    std::string text;
    std::string error;
};

class BadWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(BadWrite, NamesTheTextWhenShort) {
    ScopedLog log;
    TcpConnection closed;  // never opened: every send fails
    EXPECT_FALSE(Upload::sendString(closed, GetParam().text));
    ASSERT_EQ(log->count(), 1u);
    EXPECT_EQ(log->message(0).level, JLog::ERROR);
    EXPECT_EQ(log->message(0).text, GetParam().error + " | Upload::sendString()");
}

INSTANTIATE_TEST_SUITE_P(Table, BadWrite,
                         ::testing::Values(WriteCase{"Short", "Content-length: ", "Bad write: Content-length: "},
                                           WriteCase{"AtTheLimit", std::string(999, 'a'),
                                                     "Bad write: " + std::string(999, 'a')},
                                           WriteCase{"PastTheLimit", std::string(1000, 'a'), "Bad write"}),
                         caseName<WriteCase>);

}  // namespace
