/*
 * Computes image offsets without touching any console: a command name becomes a delta, and
 * movedOffset limits that delta on each axis separately.
 */
#include "app/ui/CanvasView.h"

#include <array>
#include <utility>

namespace {

int clampedStep(int origin, int step, int imageSize, int canvasSize) {
    // Leaves the image's last column or row at canvas cell 0: origin -5, step -7 and size 10 give
    // step -4, so the new origin is -9.
    if (imageSize + origin + step <= 0) return 1 - origin - imageSize;
    // Leaves the first one at the far edge: origin 75, step 10 and canvas 80 give step 4, so the
    // new origin is 79.
    if (origin + step >= canvasSize) return canvasSize - origin - 1;
    return step;
}

}  // namespace

XPoint movedOffset(XPoint offset, XPoint delta, XPoint imageSize, XPoint canvasSize) {
    return {offset.x + clampedStep(offset.x, delta.x, imageSize.x, canvasSize.x),
            offset.y + clampedStep(offset.y, delta.y, imageSize.y, canvasSize.y)};
}

XPoint centredOffset(XPoint imageSize, XPoint canvasSize) {
    return {(canvasSize.x - imageSize.x) / 2, (canvasSize.y - imageSize.y) / 2};
}

std::optional<XPoint> navigationDelta(std::string_view command, int scrollRate) {
    // The image moves against the view, so going north pushes it down, with a positive y.
    static constexpr std::array<std::pair<std::string_view, XPoint>, 8> kSteps{{{"canvas_n", {0, 1}},
                                                                                {"canvas_ne", {-1, 1}},
                                                                                {"canvas_e", {-1, 0}},
                                                                                {"canvas_se", {-1, -1}},
                                                                                {"canvas_s", {0, -1}},
                                                                                {"canvas_sw", {1, -1}},
                                                                                {"canvas_w", {1, 0}},
                                                                                {"canvas_nw", {1, 1}}}};
    for (const auto& [name, step] : kSteps) {
        if (name == command) return step;
    }
    if (command == "canvas_image+") return XPoint{0, -scrollRate};
    if (command == "canvas_image-") return XPoint{0, scrollRate};
    return std::nullopt;
}
