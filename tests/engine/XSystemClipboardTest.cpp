/*
 * Checks that text changes its line ends on the way between the program, which ends a line with a
 * carriage return, and the system clipboard, which gets CR LF. The two static conversions are
 * tested on plain strings, then putText() and getText() run through SDL's clipboard with a hidden
 * window, and last against xclip on a private X server. There both sides must run at once, so
 * xclip is a child process and the tests wait for it inside pumpUntil().
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>

#include "engine/XSystemClipboard.h"
#include "tests/support/ScopedLog.h"
#include "tests/support/XvfbServer.h"

namespace {

struct ConversionCase {
    const char* name;
    std::string program;  // the program's text
    std::string system;   // what the system clipboard holds
    // Equal to program unless that holds a zero byte: "A\0B" goes out as "A", and the rest cannot
    // come back.
    std::string back;     // what reading the system text gives the program
};

// Without this googletest would print a failing parameter as raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ClipboardConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ClipboardConversion, PutAndGetConvertLineEnds) {
    EXPECT_EQ(XSystemClipboard::toSystem(GetParam().program), GetParam().system);
    EXPECT_EQ(XSystemClipboard::fromSystem(GetParam().system), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClipboardConversion,
    ::testing::Values(ConversionCase{"SingleCr", "A\rB", "A\r\nB", "A\rB"},
                      ConversionCase{"TwoLines", "ab\r\rcd\r", "ab\r\n\r\ncd\r\n", "ab\r\rcd\r"},
                      ConversionCase{"ZeroByteEndsText", std::string("A\0B", 3), "A", "A"},
                      ConversionCase{"NoLineEnds", "plain", "plain", "plain"},
                      ConversionCase{"HighBytesKept", "\xe4\xb0", "\xe4\xb0", "\xe4\xb0"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ClipboardConversionFromOthers, UnixLineEndsBecomeCarriageReturns) {
    // A bare line feed counts as a full line end, just as CR LF does, so each gives one carriage
    // return.
    EXPECT_EQ(XSystemClipboard::fromSystem("x\ny\n"), "x\ry\r");
}

class ClipboardDummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("clip", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    // googletest calls this even when an assertion in SetUp() failed, so the window may still be
    // null.
    void TearDown() override {
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    SDL_Window* window_ = nullptr;
};

TEST_F(ClipboardDummyVideo, WithoutWindowEveryCallFails) {
    ScopedLog log;
    XSystemClipboard clipboard(nullptr);
    EXPECT_EQ(log.log().get(), "ERROR: Init failed: Invalid window | XSystemClipboard()");
    EXPECT_FALSE(clipboard.putText("x"));
    // Text is put there through SDL directly, so that the failed getText() is due to the missing
    // window and not to an empty clipboard.
    ASSERT_EQ(SDL_SetClipboardText("there"), 0);
    std::string out = "kept";
    EXPECT_FALSE(clipboard.getText(out));
    EXPECT_EQ(out, "kept");
}

TEST_F(ClipboardDummyVideo, PutStoresSystemLineEndsAndGetRestoresOurs) {
    XSystemClipboard clipboard(window_);
    ASSERT_TRUE(clipboard.initialised());
    ASSERT_TRUE(clipboard.putText("A\rB"));
    // SDL hands over an allocated copy, which the caller has to release with SDL_free().
    char* raw = SDL_GetClipboardText();
    EXPECT_STREQ(raw, "A\r\nB");
    SDL_free(raw);
    std::string out;
    ASSERT_TRUE(clipboard.getText(out));
    EXPECT_EQ(out, "A\rB");
}

TEST_F(ClipboardDummyVideo, NoTextLeavesOutputUnchanged) {
    XSystemClipboard clipboard(window_);
    ASSERT_EQ(SDL_SetClipboardText(""), 0);
    std::string out = "kept";
    EXPECT_FALSE(clipboard.getText(out));
    EXPECT_EQ(out, "kept");
}

// The program's clipboard against a real X client on a private X server.
class ClipboardX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed";
        session_.emplace();
        ASSERT_TRUE(session_->ok()) << session_->error();
        window_ = SDL_CreateWindow("clip", 0, 0, 64, 48, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        clipboard_.emplace(window_);
        ASSERT_TRUE(clipboard_->initialised());
    }
    void TearDown() override {
        // Taken down in reverse order of SetUp() and before SDL_Quit(); left to the destructors,
        // the clipboard and the session would outlive SDL. After a skip both are still empty and
        // reset() does nothing.
        clipboard_.reset();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        session_.reset();
        SDL_Quit();
    }

    std::optional<X11Session> session_;
    SDL_Window* window_ = nullptr;
    std::optional<XSystemClipboard> clipboard_;
};

TEST_F(ClipboardX11, TextPutByUsIsReadByXclip) {
    ASSERT_TRUE(clipboard_->putText("first\rsecond"));
    // The selection's ownership reaches the X server with our next requests; on a loaded machine the
    // first reader can ask before that, so a few readers are tried in turn.
    std::string output;
    // Any value but 0 lets the first attempt run; the loop ends at the first reader that succeeds,
    // or after five.
    int exitCode = -1;
    for (int attempt = 0; attempt < 5 && exitCode != 0; ++attempt) {
        ChildProcess reader({"xclip", "-o", "-selection", "clipboard"}, session_->display(), "");
        ASSERT_TRUE(reader.started());
        // An X selection is served by its owner on request, so our side must keep handling events
        // while xclip waits; a plain wait for its exit would block both.
        ASSERT_TRUE(X11Session::pumpUntil([&] { return reader.poll(); })) << "xclip did not finish";
        exitCode = reader.exitCode();
        output = reader.output();
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output, "first\r\nsecond");
}

TEST_F(ClipboardX11, TextSetByXclipIsReadByUs) {
    // -quiet keeps xclip in the foreground, serving the selection until we end it.
    ChildProcess owner({"xclip", "-quiet", "-i", "-selection", "clipboard"}, session_->display(),
                       "one\ntwo\r\nend");
    ASSERT_TRUE(owner.started());
    std::string out;
    // xclip may not own the selection yet when we first ask, so reading is repeated until the
    // whole text matches. The input mixes LF and CR LF, and both must arrive as a single carriage
    // return.
    EXPECT_TRUE(X11Session::pumpUntil([&] { return clipboard_->getText(out) && out == "one\rtwo\rend"; }))
        << "got \"" << out << "\"";
}

}  // namespace
