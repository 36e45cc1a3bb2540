#include "engine/XSystemClipboard.h"

#include "engine/JLog.h"

namespace {
XSystemClipboard* gClipboard = nullptr;
}

XSystemClipboard::XSystemClipboard(SDL_Window* owner) {
    // SDL reports a missing or invalid window (and video that is not running) through the window id.
    if (SDL_GetWindowID(owner) == 0) {
        VOK::log().error(std::string("Init failed: ") + SDL_GetError(), "XSystemClipboard()");
        return;
    }
    initialised_ = true;
}

XSystemClipboard* XSystemClipboard::instance() { return gClipboard; }
void XSystemClipboard::setInstance(XSystemClipboard* clipboard) { gClipboard = clipboard; }

std::string XSystemClipboard::toSystem(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\0') break;
        out += c;
        if (c == '\r') out += '\n';
    }
    return out;
}

std::string XSystemClipboard::fromSystem(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') continue;
        out += c == '\n' ? '\r' : c;
    }
    return out;
}

bool XSystemClipboard::putText(const std::string& text) {
    if (!initialised_) return false;
    if (SDL_SetClipboardText(toSystem(text).c_str()) != 0) {
        VOK::log().error(std::string("Failed to put text on the clipboard: ") + SDL_GetError(),
                         "XSystemClipboard::putText()");
        return false;
    }
    return true;
}

bool XSystemClipboard::getText(std::string& out) {
    if (!initialised_ || SDL_HasClipboardText() != SDL_TRUE) return false;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return false;
    // SDL answers a failed conversion with an empty text; HasClipboardText already ruled out a truly
    // empty clipboard, so an empty answer here means no data.
    const bool got = text[0] != '\0';
    if (got) out = fromSystem(text);
    SDL_free(text);
    return got;
}
