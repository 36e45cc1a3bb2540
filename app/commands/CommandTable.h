// CommandTable: every key and mouse binding of the program in one table, with the command domains and
// the command identifiers the consoles compare against.
// The table is static data; CProgram registers it with the command manager at start-up, domain 0 rows
// into the engine's domain 0 and the other rows into domains 1-9 created in order.
// Codes follow KeyMap.h (letters and digits as lower-case ASCII, Up 273, Page Up 280, F1 282, keypad
// 0-9 as 256-265) and mouse buttons 1 left, 2 middle, 3 right, 4 wheel up, 5 wheel down.
// A shifted punctuation key is stored as the character it produces without Shift ("?" for Shift+/),
// because the command manager matches such keys that way.
// Several rows may share one id: they are alternative bindings of one command.
// Errors: registration logs what the command manager refuses and reports it. Threading: the table is
// read-only data for any thread; registration runs on the main thread.
#pragma once

#include <span>

#include "engine/XCommandMgr.h"

enum ProgramDomain : int {
    DOMAIN_ENGINE = 0,   // engine commands, pointer, drag, escape and quit
    DOMAIN_PROGRAM = 1,  // program-wide commands
    DOMAIN_PAINT = 2,    // paint-mode panels
    DOMAIN_CANVAS = 3,   // canvas view and image editing
    DOMAIN_BROWSE = 4,   // image browser
    DOMAIN_PICKER = 5,   // colour picker
    DOMAIN_RESIZE = 6,   // resize dialog
    DOMAIN_CONFIRM = 7,  // confirmation dialog
    DOMAIN_HELP = 8,     // closing the help overlay
    DOMAIN_MODAL = 9,    // closing modal dialogs
};
inline constexpr int kProgramDomainCount = 10;
// The domains switched on when CProgram has built them; the dialog domains start off.
inline constexpr bool kDomainEnabledAtStart[kProgramDomainCount] = {true,  true,  true,  true,  true,
                                                                    false, false, false, false, false};

// Command identifiers 5-201 (0-4 belong to the engine). Names are the command names, with "+" spelled
// plus, "-" minus and "#" hash where the name is not a C++ identifier. Alternative names of one
// identifier (help_alt, font_prev2, ...) appear only in the table. The name canvas_s belongs to two
// commands, the southward shift and the saturation step; the latter three are canvas_hsv_h/s/v here.
namespace Cmd {
// clang-format off
enum : int {
    lmb = 5, lmb_released, drag_start, drag_stop, esc, rmb, ctrl_rmb, shift_rmb, quit,
    swap_mode = 14, next_skin, new_image, save, resize, latest_image, prev_image, next_image,
    export_PNG = 22, export_TXT, export_CSV, export_XML, export_ANS, export_XPM, export_BBCode, export_CDDA,
    tog_fps = 30, tog_fps_cap, tog_oval_meth,
    font_prev = 33, font_next, glyph_n, glyph_e, glyph_s, glyph_w, glyph_used,
    glyph_pgup = 40, glyph_pgdn, glyph_start, glyph_end, palette_next, palette_less,
    pal_organize = 46, pal_extract, pal_purge, pal_swap_rep1, pal_swap_rep2, pal_swap_pos, pal_swap_col,
    pal_set_swap = 53, pal_swap, pal_copy_col,
    mode_cell = 56, mode_line, mode_rect, mode_oval, mode_fill, mode_text, mode_copy, mode_paste, mode_cut,
    apply_glyph = 65, apply_fgd, apply_bkg, apply_o_glyph, apply_o_fgd, apply_o_bkg, apply_swap,
    channel_f_r = 72, channel_f_g, channel_f_b, channel_b_r, channel_b_g, channel_b_b,
    undo = 78, redo, tog_rectdim, tog_grid, tog_grid_over, new_layer,
    layer_act1 = 84, layer_act2, layer_act3, layer_act4, layer_act5, layer_act6, layer_act7, layer_act8,
    layer_act9,
    layer_togH1 = 93, layer_togH2, layer_togH3, layer_togH4, layer_togH5, layer_togH6, layer_togH7,
    layer_togH8, layer_togH9,
    layer_togL1 = 102, layer_togL2, layer_togL3, layer_togL4, layer_togL5, layer_togL6, layer_togL7,
    layer_togL8, layer_togL9,
    layer_merge = 111, layer_prev, layer_next, layer_extend, layer_copy, options, help, tog_rgb_hsv,
    canvas_n = 119, canvas_ne, canvas_e, canvas_se, canvas_s, canvas_sw, canvas_w, canvas_nw,
    canvas_image_plus = 127, canvas_image_minus, canvas_resloc, canvas_center,
    canvas_cel1_n = 131, canvas_cel1ne, canvas_cel1_e, canvas_cel1se, canvas_cel1_s, canvas_cel1sw,
    canvas_cel1_w, canvas_cel1nw,
    canvas_cel2_n = 139, canvas_cel2ne, canvas_cel2_e, canvas_cel2se, canvas_cel2_s, canvas_cel2sw,
    canvas_cel2_w, canvas_cel2nw,
    canvas_fgd_p = 147, canvas_fgd_n, canvas_bkg_p, canvas_bkg_n, canvas_hsv_h, canvas_hsv_s, canvas_hsv_v,
    canvas_swap_l = 154, canvas_swap_i, canvas_mapp_l, canvas_mapp_i, canvas_grid_plus, canvas_grid_minus,
    canvas_trans = 160, canvas_transX, canvas_clip_plus, canvas_clip_minus, pixel_coord,
    browse_start = 165, browse_end, browse_pgup, browse_pgdn, browse_scrolu, browse_scrold, browse_up,
    browse_down, browse_updir, browse_dndir, browse_plus_dupe, browse_rename, browse_ren_kb,
    browse_delete = 178, browse_dircol, browse_direxp, browse_reload,
    picker_h = 182, picker_s, picker_v, picker_r, picker_g, picker_b, picker_hash, picker_ok,
    resize_ok = 190, resize_w, resize_h, confirm_ok, close_help1, lmb_modal, rmb_modal, close_modal,
    scroll_modal_up = 198, scroll_modal_down, tog_halfblock, cycle_symmetry, export_XB, export_BIN,
};
// clang-format on
inline constexpr int kFirst = lmb;
inline constexpr int kLast = export_BIN;
}  // namespace Cmd

// The pointer commands of domain 0 that a modal dialog keeps from the consoles below it.
inline bool isPointerCommand(int id) {
    return id == Cmd::lmb || id == Cmd::rmb || id == Cmd::ctrl_rmb || id == Cmd::shift_rmb;
}

struct CommandBinding {
    int domain;             // ProgramDomain
    int id;                 // Cmd identifier
    const char* name;       // used in messages only
    bool isKey;             // true: key code; false: mouse button
    int code;               // key code or mouse button number
    bool shift, ctrl, alt;  // exact modifier state required
    bool onPress;           // false: fires on release
};

// Every binding, grouped by domain in ascending order, each domain's rows in registration order.
std::span<const CommandBinding> programCommands();

// Adds domain 0's rows to the engine's domain 0, creates domains 1-9 with their rows and switches on
// those enabled at start. The manager must hold only the engine's domain; otherwise nothing is added
// and an ERROR is logged. False when a row was refused.
bool registerProgramCommands(XCommandMgr& mgr);
