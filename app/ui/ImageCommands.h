// ImageCommands: the canvas commands that act on the whole edited image: the sixteen cell shifts
// (canvas_cel1_* on every layer, canvas_cel2_* on the active one), the fore/back exchange of the active
// layer or every layer (canvas_swap_l, canvas_swap_i) and the remapping onto the current palette of the
// active layer or every unlocked layer (canvas_mapp_l, canvas_mapp_i). The canvas hands its commands
// here before its own handling.
// Ownership: free functions; they borrow the image and the palette for the call.
// Errors: see ImageOps; the remap reports on the message line. Threading: main thread only.
#pragma once

#include <functional>
#include <string>

class CArt;
class CColors;
struct XCommand;

namespace ImageCommands {

struct Context {
    bool browserShown = false;  // the shifts only act while the image browser is hidden
    bool applyFore = true;      // the apply panel's fore and back toggles
    bool applyBack = true;
    const CColors* palette = nullptr;                      // the nearest colours of a remap
    std::function<void(const std::string& text)> message;  // the message line
};

// Runs command on art when it is one of these commands; true when it was taken.
bool run(const XCommand& command, CArt& art, const Context& context);

}  // namespace ImageCommands
