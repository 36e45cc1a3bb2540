/*
 * Turns a brush, a point and optional overrides into cell changes on a target grid. applyBrush()
 * sends the requested point and then its mirrors through the same path, writeOne(), which drops
 * points outside the target, records the cell and only then changes it. Entries gather in the
 * target's history over any number of calls, so the caller ends a stroke with closeAction(). The
 * remaining functions compare cells by the brush's toggles and word its channel filters for
 * display.
 */
#include "app/ui/Brush.h"

XColor ChannelSet::merged(const XColor& into, const XColor& from) const {
    XColor out = into;
    if (red) out.r = from.r;
    if (green) out.g = from.g;
    if (blue) out.b = from.b;
    return out;
}

std::string ChannelSet::names() const {
    std::string out;
    const auto add = [&out](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ", ";
        out += name;
    };
    add(red, "RED");
    add(green, "GREEN");
    add(blue, "BLUE");
    return out;
}

void Brush::flip(Channel c) {
    switch (c) {
        case Channel::Glyph:
            applyGlyph = !applyGlyph;
            break;
        case Channel::Fore:
            applyFore = !applyFore;
            break;
        case Channel::Back:
            applyBack = !applyBack;
            break;
    }
}

void Brush::setOnly(Channel c) {
    applyGlyph = c == Channel::Glyph;
    applyFore = c == Channel::Fore;
    applyBack = c == Channel::Back;
}

void BrushTarget::closeAction() {
    // Completes only a pending action, so a preview or a stroke that recorded nothing can call
    // this too.
    if (history != nullptr && history->isCellActionPending()) history->actionComplete();
}

namespace {

// Passes on the cell as it stands at the call, so it has to run before the write.
void record(BrushTarget& target, XPoint cell) {
    if (target.history == nullptr) return;
    target.history->actionChangedCell({cell, target.grid(cell.x, cell.y), target.layer});
    ++target.recorded;
}

void writeOne(const Brush& brush, BrushTarget& target, XPoint c, std::optional<std::int32_t> glyph,
              std::optional<XColor> fore, std::optional<XColor> back) {
    // Tested before y is halved: half row -1 would otherwise divide to cell row 0 and paint there.
    if (!target.contains(c)) return;
    if (target.modes.halfBlocks) {
        // Two half rows share one cell: half row 7 is cell row 3 with the odd half chosen.
        const XPoint at{c.x, c.y / 2};
        record(target, at);
        setHalf(target.grid(at.x, at.y), c.y % 2 == 1, fore.value_or(brush.fore), target.modes.glyphs);
        return;
    }
    record(target, c);
    XCell& cell = target.grid(c.x, c.y);
    bool written = false;
    if (brush.applyGlyph) {
        cell.setGlyph(glyph.value_or(brush.glyph));
        written = true;
    }
    if (brush.applyFore) {
        const XColor f = fore.value_or(brush.fore);
        // With only red chosen, brush (255, 255, 255) over (10, 20, 30) gives (255, 20, 30).
        cell.fore = brush.foreChannels.empty() ? f : brush.foreChannels.merged(cell.fore, f);
        written = true;
    }
    if (brush.applyBack) {
        const XColor b = back.value_or(brush.back);
        cell.back = brush.backChannels.empty() ? b : brush.backChannels.merged(cell.back, b);
    } else if (written && cell.back == colorKey) {
        cell.back = colorBlack;
    }
}

}  // namespace

void applyBrush(const Brush& brush, BrushTarget& target, XPoint c, std::optional<std::int32_t> glyph,
                std::optional<XColor> fore, std::optional<XColor> back) {
    writeOne(brush, target, c, glyph, fore, back);
    if (target.modes.symmetry == Symmetry::Off || !target.contains(c)) return;
    // The override is resolved first, so that the mirrors flip the glyph actually written.
    const std::int32_t g = glyph.value_or(brush.glyph);
    for (const MirroredPoint& m : mirroredPoints(c, target.width(), target.height(), target.modes.symmetry)) {
        // Half cells need no glyph mirror: the mirrored half is the other half of its cell.
        const std::int32_t mirrored = target.modes.halfBlocks ? g : mirroredGlyph(g, m, target.modes.mirrors);
        writeOne(brush, target, m.at, mirrored, fore, back);
    }
}

bool sameOnAppliedChannels(const Brush& brush, const XCell& a, const XCell& b) {
    return (!brush.applyGlyph || a.glyph == b.glyph) && (!brush.applyFore || a.fore == b.fore) &&
           (!brush.applyBack || a.back == b.back);
}

std::string channelMessage(const Brush& brush) {
    const std::string fore = brush.foreChannels.names();
    const std::string back = brush.backChannels.names();
    // Red and green chosen for fore alone give "Foreground applies RED, GREEN // Background
    // normal".
    return (fore.empty() ? std::string("Foreground normal // ") : "Foreground applies " + fore + " // ") +
           (back.empty() ? std::string("Background normal") : "Background applies " + back);
}
