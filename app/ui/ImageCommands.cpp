/*
 * Maps command ids to the whole-image operations of ImageOps and tells the caller whether the
 * command was taken. A false result leaves the command for the caller's own handling.
 */
#include "app/ui/ImageCommands.h"

#include "app/commands/CommandTable.h"
#include "app/document/CArt.h"
#include "app/document/ImageOps.h"
#include "app/ui/CColors.h"

namespace ImageCommands {

bool run(const XCommand& command, CArt& art, const Context& context) {
    const int id = command.id;
    // The shift ids are consecutive and run in the order of kShiftCommands, so the distance from
    // the first id is the table index. Ids and table must be changed together.
    if (id >= Cmd::canvas_cel1_n && id <= Cmd::canvas_cel2nw) {
        if (context.browserShown) return false;
        const ImageOps::ShiftCommand& shift =
            ImageOps::kShiftCommands[static_cast<std::size_t>(id - Cmd::canvas_cel1_n)];
        ImageOps::shiftCells(art, shift.dx, shift.dy, shift.activeOnly);
        return true;
    }
    switch (id) {
        case Cmd::canvas_swap_l:
        case Cmd::canvas_swap_i:
            ImageOps::swapForeBack(art, id == Cmd::canvas_swap_l);
            return true;
        case Cmd::canvas_mapp_l:
        case Cmd::canvas_mapp_i: {
            // With no palette or neither channel applied there is nothing to remap, yet the
            // command still counts as taken.
            if (context.palette == nullptr || (!context.applyFore && !context.applyBack)) return true;
            const CColors& palette = *context.palette;
            const auto result = ImageOps::remapToPalette(
                art, id == Cmd::canvas_mapp_l, context.applyFore, context.applyBack,
                [&palette](const XColor& c, XColor& out) { return palette.findClosestColor(c, out); });
            if (context.message) context.message(ImageOps::remapMessage(result));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace ImageCommands
