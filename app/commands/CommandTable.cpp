/*
 * Holds the program's key and mouse bindings as one constant table and loads them into a command
 * manager. Two small builders, one for keys and one for mouse buttons, turn each line of the table
 * into a CommandBinding, and the registration walks the rows once, domain by domain, creating the
 * domains as it goes. The table can also be read on its own through a span, without a manager.
 * Registration expects a manager that holds just the engine's domain, and both the row order and
 * the domain numbers must agree with that single walk.
 */
#include "app/commands/CommandTable.h"

#include <string>

#include "engine/JLog.h"
#include "engine/KeyMap.h"

namespace {

// Short names keep the table rows readable. Printable keys need none, because their character
// literal serves directly as the key code.
constexpr int kTab = VOKK_TAB, kEnter = VOKK_RETURN, kEsc = VOKK_ESCAPE, kSpace = VOKK_SPACE;
constexpr int kUp = VOKK_UP, kDown = VOKK_DOWN, kRight = VOKK_RIGHT, kLeft = VOKK_LEFT;
constexpr int kHome = VOKK_HOME, kEnd = VOKK_END, kPageUp = VOKK_PAGEUP, kPageDown = VOKK_PAGEDOWN;
// F2 to F5 are computed as offsets from F1, so F4 is VOKK_F1 + 3. This relies on the key map
// numbering the function keys without gaps.
constexpr int kF1 = VOKK_F1, kF2 = VOKK_F1 + 1, kF3 = VOKK_F1 + 2, kF4 = VOKK_F1 + 3, kF5 = VOKK_F1 + 4,
              kF12 = VOKK_F12;
// Wheel steps are bound as button codes like the real buttons, so a wheel row takes modifiers in
// the same way and uses the default press event.
constexpr int kLeftButton = VOKB_LEFT, kMiddleButton = VOKB_MIDDLE, kRightButton = VOKB_RIGHT,
              kWheelUp = VOKB_WHEELUP, kWheelDown = VOKB_WHEELDOWN;
// Each modifier is one bit, so combinations are plain ORs: SC is 1 | 2 = 3 and SCA is 1 | 2 | 4 =
// 7. The enum is unscoped so that its values convert to the int parameter of the builders without
// a cast.
enum Mods : int { N = 0, S = 1, C = 2, A = 4, SC = S | C, SA = S | A, SCA = S | C | A };
// Names for the last builder argument. Press is the default there, so only the rows that end a
// click or a drag spell out kRelease.
constexpr bool kPress = true;
constexpr bool kRelease = false;

// Expects a digit from 0 to 9 and relies on consecutive keypad codes: keypad(8) is VOKK_KP0 + 8.
// The table uses the digits by their place on the pad, so 8 is north, 6 east, 2 south and 4 west.
constexpr int keypad(int digit) { return VOKK_KP0 + digit; }

// Builds a row for a keyboard command; the literal true in the fourth place marks it as a key. The
// modifier bits are split into three separate flags in the order shift, ctrl, alt. With mods = SC,
// which is 3, the tests 3 & 1 and 3 & 2 are nonzero and 3 & 4 is zero, giving shift and ctrl
// without alt.
constexpr CommandBinding key(int domain, int id, const char* name, int code, int mods = N,
                             bool press = kPress) {
    return {domain, id, name, true, code, (mods & S) != 0, (mods & C) != 0, (mods & A) != 0, press};
}
// The mouse counterpart of key(): the fourth value is false, so the code is read as a button
// number rather than a key code. Using the wrong builder for a row would still compile, because
// both take a plain int.
constexpr CommandBinding mouse(int domain, int id, const char* name, int button, int mods = N,
                               bool press = kPress) {
    return {domain, id, name, false, button, (mods & S) != 0, (mods & C) != 0, (mods & A) != 0, press};
}

using namespace Cmd;
// Two-character aliases for the first column of the table. The values matter beyond naming:
// registration compares them with its loop counter and passes that counter to the manager as the
// domain index, so they have to run upwards from 0 in the order in which the domains are created.
constexpr int D0 = DOMAIN_ENGINE, D1 = DOMAIN_PROGRAM, D2 = DOMAIN_PAINT, D3 = DOMAIN_CANVAS,
              D4 = DOMAIN_BROWSE, D5 = DOMAIN_PICKER, D6 = DOMAIN_RESIZE, D7 = DOMAIN_CONFIRM,
              D8 = DOMAIN_HELP, D9 = DOMAIN_MODAL;

// Rows must stay grouped by domain in ascending order. A row placed after a higher domain's rows
// would stop the registration walk, leaving it and everything behind it unregistered. One id may
// have several rows, each a further way to trigger the same command: help has F1 and '?'. The same
// input may also recur in different domains, as Enter does for the canvas and several dialogs.
// Shifted letters are written in lower case with the S flag, while shifted punctuation such as '<'
// or '?' is written as the typed character without it.
constexpr CommandBinding kTable[] = {
    // Pointer, drag, escape and quit: whichever console the command reaches first handles them.
    // Releases fire with any common modifier held, so a drag never stays stuck when a modifier is
    // pressed during it.
    mouse(D0, lmb, "lmb", kLeftButton),
    mouse(D0, lmb_released, "lmb_released", kLeftButton, N, kRelease),
    mouse(D0, lmb_released, "lmb_released", kLeftButton, S, kRelease),
    mouse(D0, lmb_released, "lmb_released", kLeftButton, C, kRelease),
    mouse(D0, lmb_released, "lmb_released", kLeftButton, A, kRelease),
    mouse(D0, lmb_released, "lmb_released", kLeftButton, SC, kRelease),
    key(D0, drag_start, "drag_start", kSpace),
    key(D0, drag_stop, "drag_stop", kSpace, N, kRelease),
    key(D0, drag_stop, "drag_stop", kSpace, S, kRelease),
    key(D0, drag_stop, "drag_stop", kSpace, C, kRelease),
    key(D0, drag_stop, "drag_stop", kSpace, A, kRelease),
    key(D0, drag_stop, "drag_stop", kSpace, SC, kRelease),
    key(D0, esc, "esc", kEsc),
    mouse(D0, rmb, "rmb", kRightButton),
    mouse(D0, ctrl_rmb, "ctrl+rmb", kRightButton, C),
    mouse(D0, shift_rmb, "shift+rmb", kRightButton, S),
    key(D0, quit, "quit", kF4, A),

    // Program-wide commands.
    key(D1, swap_mode, "swap_mode", kTab),
    key(D1, next_skin, "next_skin", kF4),
    key(D1, new_image, "new_image", 'n', C),
    key(D1, save, "save", 's', C),
    key(D1, resize, "resize", 'r', C),
    key(D1, latest_image, "latest_image", kTab, C),
    key(D1, prev_image, "prev_image", kUp, C),
    key(D1, next_image, "next_image", kDown, C),
    key(D1, export_PNG, "export_PNG", 'e', C),
    key(D1, export_TXT, "export_TXT", 't', C),
    key(D1, export_CSV, "export_CSV", 'k', C),
    key(D1, export_XML, "export_XML", 'm', C),
    key(D1, export_ANS, "export_ANS", 'a', C),
    key(D1, export_XPM, "export_XPM", 'p', C),
    key(D1, export_BBCode, "export_BBCode", 'b', C),
    key(D1, export_CDDA, "export_CDDA", 'j', C),
    key(D1, export_XB, "export_XB", 'x', SC),
    key(D1, export_BIN, "export_BIN", 'b', SC),
    key(D1, tog_fps, "tog_fps", kF5),
    key(D1, tog_fps_cap, "tog_fps_cap", kF5, C),
    key(D1, tog_oval_meth, "tog_oval_meth", 'o', A),
    key(D1, options, "options", kF3),
    key(D1, help, "help", kF1),
    key(D1, help, "help_alt", '?'),

    // Paint-mode panels.
    key(D2, font_prev, "font_prev", '<'),
    mouse(D2, font_prev, "font_prev2", kWheelDown, C),
    key(D2, font_next, "font_next", '>'),
    mouse(D2, font_next, "font_next2", kWheelUp, C),
    key(D2, glyph_n, "glyph_n", kUp),
    key(D2, glyph_e, "glyph_e", kRight),
    key(D2, glyph_s, "glyph_s", kDown),
    key(D2, glyph_w, "glyph_w", kLeft),
    key(D2, glyph_used, "glyph_used", 'u'),
    key(D2, glyph_pgup, "glyph_pgup", kPageUp),
    key(D2, glyph_pgdn, "glyph_pgdn", kPageDown),
    key(D2, glyph_start, "glyph_start", kHome),
    key(D2, glyph_end, "glyph_end", kEnd),
    key(D2, palette_next, "palette_next", ']'),
    key(D2, palette_less, "palette_less", '['),
    key(D2, pal_organize, "pal_organize", 'o', SC),
    key(D2, pal_extract, "pal_extract", 'e', SC),
    key(D2, pal_purge, "pal_purge", 'p', SC),
    mouse(D2, pal_swap_rep1, "pal_swap_rep1", kLeftButton, A),
    mouse(D2, pal_swap_rep2, "pal_swap_rep2", kRightButton, A),
    mouse(D2, pal_swap_pos, "pal_swap_pos", kLeftButton, C),
    mouse(D2, pal_swap_col, "pal_swap_col", kLeftButton, S),
    key(D2, pal_set_swap, "pal_set_swap", 'w', SC),
    key(D2, pal_swap, "pal_swap", 'w', C),
    mouse(D2, pal_copy_col, "pal_copy_col", kMiddleButton),
    key(D2, mode_cell, "mode_cell", 'c'),
    key(D2, mode_line, "mode_line", 'l'),
    key(D2, mode_rect, "mode_rect", 'r'),
    key(D2, mode_oval, "mode_oval", 'o'),
    key(D2, mode_fill, "mode_fill", 'i'),
    key(D2, mode_text, "mode_text", 't'),
    key(D2, mode_copy, "mode_copy", 'c', C),
    key(D2, mode_paste, "mode_paste", 'v', C),
    key(D2, mode_cut, "mode_cut", 'x', C),
    key(D2, apply_glyph, "apply_glyph", 'g'),
    key(D2, apply_fgd, "apply_fgd", 'f'),
    key(D2, apply_bkg, "apply_bkg", 'b'),
    key(D2, apply_o_glyph, "apply_o_glyph", 'g', S),
    key(D2, apply_o_fgd, "apply_o_fgd", 'f', S),
    key(D2, apply_o_bkg, "apply_o_bkg", 'b', S),
    key(D2, apply_swap, "apply_swap", 'w', A),
    key(D2, channel_f_r, "channel_f_r", 'r', SA),
    key(D2, channel_f_g, "channel_f_g", 'g', SA),
    key(D2, channel_f_b, "channel_f_b", 'b', SA),
    key(D2, channel_b_r, "channel_b_r", 'r', SCA),
    key(D2, channel_b_g, "channel_b_g", 'g', SCA),
    key(D2, channel_b_b, "channel_b_b", 'b', SCA),
    key(D2, undo, "undo", 'z', C),
    key(D2, undo, "undo", 'z'),
    key(D2, redo, "redo", 'y', C),
    key(D2, redo, "redo", 'y'),
    key(D2, tog_rectdim, "tog_rectdim", 'd', C),
    key(D2, tog_grid, "tog_grid", 'g', C),
    key(D2, tog_grid_over, "tog_grid_over", 'g', A),
    key(D2, new_layer, "new_layer", 'l', C),
    key(D2, layer_act1, "layer_act1", '1'),
    key(D2, layer_act2, "layer_act2", '2'),
    key(D2, layer_act3, "layer_act3", '3'),
    key(D2, layer_act4, "layer_act4", '4'),
    key(D2, layer_act5, "layer_act5", '5'),
    key(D2, layer_act6, "layer_act6", '6'),
    key(D2, layer_act7, "layer_act7", '7'),
    key(D2, layer_act8, "layer_act8", '8'),
    key(D2, layer_act9, "layer_act9", '9'),
    key(D2, layer_togH1, "layer_togH1", '1', C),
    key(D2, layer_togH2, "layer_togH2", '2', C),
    key(D2, layer_togH3, "layer_togH3", '3', C),
    key(D2, layer_togH4, "layer_togH4", '4', C),
    key(D2, layer_togH5, "layer_togH5", '5', C),
    key(D2, layer_togH6, "layer_togH6", '6', C),
    key(D2, layer_togH7, "layer_togH7", '7', C),
    key(D2, layer_togH8, "layer_togH8", '8', C),
    key(D2, layer_togH9, "layer_togH9", '9', C),
    // Shift+1 ... Shift+9 arrive as the characters they type.
    key(D2, layer_togL1, "layer_togL1", '!'),
    key(D2, layer_togL2, "layer_togL2", '@'),
    key(D2, layer_togL3, "layer_togL3", '#'),
    key(D2, layer_togL4, "layer_togL4", '$'),
    key(D2, layer_togL5, "layer_togL5", '%'),
    key(D2, layer_togL6, "layer_togL6", '^'),
    key(D2, layer_togL7, "layer_togL7", '&'),
    key(D2, layer_togL8, "layer_togL8", '*'),
    key(D2, layer_togL9, "layer_togL9", '('),
    key(D2, layer_merge, "layer_merge", 'm', SC),
    mouse(D2, layer_prev, "layer_prev", kWheelDown),
    mouse(D2, layer_next, "layer_next", kWheelUp),
    key(D2, layer_extend, "layer_extend", 'l', SC),
    key(D2, layer_copy, "layer_copy", 'c', SC),
    key(D2, tog_rgb_hsv, "tog_rgb_hsv", 'q'),
    key(D2, tog_halfblock, "tog_halfblock", 'h'),
    key(D2, cycle_symmetry, "cycle_symmetry", 'm'),

    // Canvas view and image editing.
    key(D3, canvas_n, "canvas_n", keypad(8)),
    key(D3, canvas_ne, "canvas_ne", keypad(9)),
    key(D3, canvas_e, "canvas_e", keypad(6)),
    key(D3, canvas_se, "canvas_se", keypad(3)),
    key(D3, canvas_s, "canvas_s", keypad(2)),
    key(D3, canvas_sw, "canvas_sw", keypad(1)),
    key(D3, canvas_w, "canvas_w", keypad(4)),
    key(D3, canvas_nw, "canvas_nw", keypad(7)),
    mouse(D3, canvas_image_plus, "canvas_image+", kWheelDown, S),
    mouse(D3, canvas_image_minus, "canvas_image-", kWheelUp, S),
    key(D3, canvas_resloc, "canvas_resloc", kEnter),
    key(D3, canvas_center, "canvas_center", kEnter, C),
    key(D3, canvas_cel1_n, "canvas_cel1_n", keypad(8), S),
    key(D3, canvas_cel1ne, "canvas_cel1ne", keypad(9), S),
    key(D3, canvas_cel1_e, "canvas_cel1_e", keypad(6), S),
    key(D3, canvas_cel1se, "canvas_cel1se", keypad(3), S),
    key(D3, canvas_cel1_s, "canvas_cel1_s", keypad(2), S),
    key(D3, canvas_cel1sw, "canvas_cel1sw", keypad(1), S),
    key(D3, canvas_cel1_w, "canvas_cel1_w", keypad(4), S),
    key(D3, canvas_cel1nw, "canvas_cel1nw", keypad(7), S),
    key(D3, canvas_cel1_n, "canvas_cel1_n", kUp, S),
    key(D3, canvas_cel1_e, "canvas_cel1_e", kRight, S),
    key(D3, canvas_cel1_s, "canvas_cel1_s", kDown, S),
    key(D3, canvas_cel1_w, "canvas_cel1_w", kLeft, S),
    key(D3, canvas_cel2_n, "canvas_cel2_n", keypad(8), SC),
    key(D3, canvas_cel2ne, "canvas_cel2ne", keypad(9), SC),
    key(D3, canvas_cel2_e, "canvas_cel2_e", keypad(6), SC),
    key(D3, canvas_cel2se, "canvas_cel2se", keypad(3), SC),
    key(D3, canvas_cel2_s, "canvas_cel2_s", keypad(2), SC),
    key(D3, canvas_cel2sw, "canvas_cel2sw", keypad(1), SC),
    key(D3, canvas_cel2_w, "canvas_cel2_w", keypad(4), SC),
    key(D3, canvas_cel2nw, "canvas_cel2nw", keypad(7), SC),
    key(D3, canvas_cel2_n, "canvas_cel2_n", kUp, SC),
    key(D3, canvas_cel2_e, "canvas_cel2_e", kRight, SC),
    key(D3, canvas_cel2_s, "canvas_cel2_s", kDown, SC),
    key(D3, canvas_cel2_w, "canvas_cel2_w", kLeft, SC),
    mouse(D3, canvas_fgd_p, "canvas_fgd_p", kLeftButton, S),
    mouse(D3, canvas_fgd_n, "canvas_fgd_n", kRightButton, S),
    mouse(D3, canvas_bkg_p, "canvas_bkg_p", kLeftButton, A),
    mouse(D3, canvas_bkg_n, "canvas_bkg_n", kRightButton, A),
    key(D3, canvas_hsv_h, "canvas_h", 'h', S),
    key(D3, canvas_hsv_s, "canvas_s", 's', S),
    key(D3, canvas_hsv_v, "canvas_v", 'v', S),
    key(D3, canvas_swap_l, "canvas_swap_l", 'w', SA),
    key(D3, canvas_swap_i, "canvas_swap_i", 'w', SCA),
    key(D3, canvas_mapp_l, "canvas_mapp_l", 'p', SA),
    key(D3, canvas_mapp_i, "canvas_mapp_i", 'p', SCA),
    mouse(D3, canvas_grid_plus, "canvas_grid+", kWheelDown, A),
    mouse(D3, canvas_grid_minus, "canvas_grid-", kWheelUp, A),
    key(D3, canvas_trans, "canvas_trans", 'n'),
    key(D3, canvas_transX, "canvas_transX", 'n', SA),
    key(D3, canvas_clip_plus, "canvas_clip+", 'd'),
    key(D3, canvas_clip_minus, "canvas_clip-", 'd', S),
    key(D3, pixel_coord, "pixel_coord", kF12, C),

    // Image browser; the layer keys repeat here so they also work in browse mode.
    key(D4, browse_start, "browse_start", kHome),
    key(D4, browse_end, "browse_end", kEnd),
    key(D4, browse_pgup, "browse_pgup", kPageUp),
    key(D4, browse_pgdn, "browse_pgdn", kPageDown),
    mouse(D4, browse_scrolu, "browse_scrolu", kWheelDown),
    mouse(D4, browse_scrold, "browse_scrold", kWheelUp),
    key(D4, browse_up, "browse_up", kUp),
    mouse(D4, browse_up, "browse_up_m", kWheelUp, S),
    key(D4, browse_down, "browse_down", kDown),
    mouse(D4, browse_down, "browse_down_m", kWheelDown, S),
    key(D4, browse_updir, "browse_updir", kUp, C),
    key(D4, browse_updir, "browse_updir1", kLeft),
    key(D4, browse_dndir, "browse_dndir", kDown, C),
    key(D4, browse_dndir, "browse_dndir2", kRight),
    mouse(D4, browse_plus_dupe, "browse_+dupe", kLeftButton, S),
    mouse(D4, browse_rename, "browse_rename", kRightButton),
    key(D4, browse_ren_kb, "browse_ren_kb", kF2),
    mouse(D4, browse_delete, "browse_delete", kLeftButton, SCA),
    key(D4, browse_dircol, "browse_dircol", kLeft, C),
    key(D4, browse_direxp, "browse_direxp", kRight, C),
    key(D4, browse_reload, "browse_reload", 'r', SC),
    key(D4, layer_act1, "layer_act1", '1'),
    key(D4, layer_act2, "layer_act2", '2'),
    key(D4, layer_act3, "layer_act3", '3'),
    key(D4, layer_act4, "layer_act4", '4'),
    key(D4, layer_act5, "layer_act5", '5'),
    key(D4, layer_act6, "layer_act6", '6'),
    key(D4, layer_act7, "layer_act7", '7'),
    key(D4, layer_act8, "layer_act8", '8'),
    key(D4, layer_act9, "layer_act9", '9'),

    // Dialogs: each domain is switched on only while its dialog is open.
    key(D5, picker_h, "picker_h", 'h'),
    key(D5, picker_s, "picker_s", 's'),
    key(D5, picker_v, "picker_v", 'v'),
    key(D5, picker_r, "picker_r", 'r'),
    key(D5, picker_g, "picker_g", 'g'),
    key(D5, picker_b, "picker_b", 'b'),
    key(D5, picker_hash, "picker_#", '#'),
    key(D5, picker_hash, "picker_x", 'x'),
    key(D5, picker_ok, "picker_ok", kEnter),
    key(D6, resize_ok, "resize_ok", kEnter),
    key(D6, resize_w, "resize_w", 'w'),
    key(D6, resize_h, "resize_h", 'h'),
    key(D7, confirm_ok, "confirm_ok", kEnter),
    key(D8, close_help1, "close_help1", kF1),
    key(D8, close_help1, "close_help2", '?'),
    mouse(D9, lmb_modal, "lmb_modal", kLeftButton),
    mouse(D9, rmb_modal, "rmb_modal", kRightButton),
    key(D9, close_modal, "close_modal", kEsc),
    // A modal list longer than the window scrolls with the wheel.
    mouse(D9, scroll_modal_up, "scroll_modal_up", kWheelUp),
    mouse(D9, scroll_modal_down, "scroll_modal_down", kWheelDown),
};

}  // namespace

// The span points into the constant table itself, which has static storage, so it stays valid for
// the whole run and nothing is copied. Rows come in table order, grouped by domain.
std::span<const CommandBinding> programCommands() { return kTable; }

// Adds the domains and commands in table order. The result is false when the manager is in the
// wrong starting state, or when at least one command was refused; in the second case the other
// commands have still been submitted, so a false result does not mean that nothing was registered.
bool registerProgramCommands(XCommandMgr& mgr) {
    // The new domains are addressed by the loop counter, so exactly one domain, number 0, must
    // exist beforehand. With two already present, the first one added here would no longer be
    // number 1 and the commands would land in the wrong domains.
    if (mgr.domainCount() != 1) {
        VOK::log().error("Command manager holds " + std::to_string(mgr.domainCount()) +
                             " domains instead of the engine's one, program commands not added",
                         "CProgram()");
        // Leaves before the first change, so a refused manager keeps the domains and commands it
        // had.
        return false;
    }
    bool allAdded = true;
    // Declared outside the domain loop because it is a single cursor over the whole table; each
    // domain continues where the previous one stopped.
    std::size_t row = 0;
    for (int domain = 0; domain < kProgramDomainCount; ++domain) {
        // Domain 0 is the engine's and already exists, so its rows are added to it; every later
        // domain is created just before its own rows.
        if (domain > 0) mgr.addDomain();
        // The bounds check comes first, so the cursor is not used to read past the last row.
        // Domain 0 takes rows 0 to 16, from lmb to quit, and stops at row 17, swap_mode, whose
        // domain is 1; the next pass starts there. A domain without rows would still be created,
        // which keeps the later numbers right.
        for (; row < std::size(kTable) && kTable[row].domain == domain; ++row) {
            const CommandBinding& b = kTable[row];
            // The &= always evaluates its right side, so a refused command does not keep the
            // following ones from being added, while one false result stays in allAdded to the
            // end.
            allAdded &= mgr.addCommand(
                domain, XCommandDef{b.id, b.name, b.isKey, b.code, b.shift, b.ctrl, b.alt, b.onPress});
        }
        // Domains flagged for the start are switched on once their commands are in; the rest are
        // left as addDomain() made them. The engine's domain is skipped, so its state is not
        // touched here.
        if (domain > 0 && kDomainEnabledAtStart[domain]) mgr.enableDomain(domain, true);
    }
    return allAdded;
}
