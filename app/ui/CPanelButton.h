// CPanelButton: a one-row button of the paint-mode panels that runs an action when it is clicked with
// the left (and, where given, the right) mouse button. Actions that may delete the button itself are
// deferred by their owners.
// Owned by its parent console. Coordinates: the parent's cells. Errors: none. Threading: main thread.
#pragma once

#include <functional>
#include <string>

#include "engine/CTextButton.h"

// How a paint-mode panel draws its titled frame (panel, title, bottom gap for one-cell buttons).
using PanelFrameDrawer = std::function<void(XConsole& panel, const std::string& title, int bottomGap)>;
// The given drawer, or the plain panel frame when none is given.
PanelFrameDrawer panelFrameOr(PanelFrameDrawer given);

class CPanelButton : public CTextButton {
public:
    using Action = std::function<void()>;

    // lmbId / rmbId: the click commands; onRight may stay empty.
    CPanelButton(XConsole* owner, XPoint at, int width, const std::string& label, bool toggle, int symbol,
                 int lmbId, Action onClick, int rmbId = -1, Action onRight = {});
    bool input(const XCommand& command) override;

private:
    int lmbId_;
    int rmbId_;
    Action onClick_;
    Action onRight_;
};
