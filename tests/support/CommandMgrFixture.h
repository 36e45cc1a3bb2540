// A command manager wired as the engine wires it, fed through SDL's own event queue, recording every
// command it fires. The keyboard state is the fixture's, so a test decides which keys SDL would report
// as held. The derived fixture adds the domains it needs in its SetUp.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/XCellGeometry.h"
#include "engine/XCommandMgr.h"

class CommandMgrFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        mgr_.setKeyboardState(keys_);
        mgr_.setGeometrySource([] { return XCellGeometry{0, 0, 8, 12}; });
        mgr_.setCommandTarget([this](const XCommand& c) {
            fired_.push_back(c);
            if (onCommand_) onCommand_(c);
            return true;
        });
    }

    void send(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        SDL_Event got;
        while (SDL_PollEvent(&got) != 0) mgr_.processEvent(got, now_);
    }
    void key(SDL_Keycode sym, bool down, Uint8 repeat = 0) {
        keys_[SDL_GetScancodeFromKey(sym)] = down ? 1 : 0;
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        send(e);
    }
    void tap(SDL_Keycode sym) {
        key(sym, true);
        key(sym, false);
    }
    void button(Uint8 b, bool down, int x = 0, int y = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = b;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        send(e);
    }
    std::vector<int> firedIds() const {
        std::vector<int> ids;
        for (const auto& c : fired_) ids.push_back(c.id);
        return ids;
    }

    Uint8 keys_[SDL_NUM_SCANCODES] = {};
    XCommandMgr mgr_;
    std::vector<XCommand> fired_;
    std::function<void(const XCommand&)> onCommand_;
    std::uint32_t now_ = 1000;
};
