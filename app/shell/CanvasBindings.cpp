/*
 * Fills the canvas's table of command numbers from the program's Cmd constants, one assignment per
 * field, and hands it back by value. No state is kept between calls: each one builds a fresh
 * struct, so a caller may change its copy without affecting another.
 */
#include "app/shell/CanvasBindings.h"

#include "app/commands/CommandTable.h"

// A field not assigned here keeps whatever CanvasCommandIds gives it on construction, so a new
// canvas command needs a line here besides its field and its Cmd constant. The two sides do not
// always share a spelling, as with browseScrollUp and browse_scrolu, so a pair cannot be found by
// name alone.
CanvasCommandIds canvasCommandIds() {
    CanvasCommandIds ids;
    ids.lmb = Cmd::lmb;
    ids.lmbReleased = Cmd::lmb_released;
    ids.dragStart = Cmd::drag_start;
    ids.dragStop = Cmd::drag_stop;
    ids.esc = Cmd::esc;
    ids.rmb = Cmd::rmb;
    ids.ctrlRmb = Cmd::ctrl_rmb;
    ids.canvasN = Cmd::canvas_n;
    ids.canvasNe = Cmd::canvas_ne;
    ids.canvasE = Cmd::canvas_e;
    ids.canvasSe = Cmd::canvas_se;
    ids.canvasS = Cmd::canvas_s;
    ids.canvasSw = Cmd::canvas_sw;
    ids.canvasW = Cmd::canvas_w;
    ids.canvasNw = Cmd::canvas_nw;
    ids.imagePlus = Cmd::canvas_image_plus;
    ids.imageMinus = Cmd::canvas_image_minus;
    ids.resloc = Cmd::canvas_resloc;
    ids.center = Cmd::canvas_center;
    ids.layerPrev = Cmd::layer_prev;
    ids.layerNext = Cmd::layer_next;
    ids.browseScrollUp = Cmd::browse_scrolu;
    ids.browseScrollDown = Cmd::browse_scrold;
    ids.modeCell = Cmd::mode_cell;
    ids.modeLine = Cmd::mode_line;
    ids.modeRect = Cmd::mode_rect;
    ids.modeOval = Cmd::mode_oval;
    ids.modeFill = Cmd::mode_fill;
    ids.modeText = Cmd::mode_text;
    ids.modeCopy = Cmd::mode_copy;
    ids.modePaste = Cmd::mode_paste;
    ids.modeCut = Cmd::mode_cut;
    ids.undo = Cmd::undo;
    ids.redo = Cmd::redo;
    ids.togRectDim = Cmd::tog_rectdim;
    ids.togGrid = Cmd::tog_grid;
    ids.togGridOver = Cmd::tog_grid_over;
    ids.gridPlus = Cmd::canvas_grid_plus;
    ids.gridMinus = Cmd::canvas_grid_minus;
    ids.trans = Cmd::canvas_trans;
    ids.transX = Cmd::canvas_transX;
    ids.clipPlus = Cmd::canvas_clip_plus;
    ids.clipMinus = Cmd::canvas_clip_minus;
    ids.fgdPrev = Cmd::canvas_fgd_p;
    ids.fgdNext = Cmd::canvas_fgd_n;
    ids.bkgPrev = Cmd::canvas_bkg_p;
    ids.bkgNext = Cmd::canvas_bkg_n;
    ids.hsvH = Cmd::canvas_hsv_h;
    ids.hsvS = Cmd::canvas_hsv_s;
    ids.hsvV = Cmd::canvas_hsv_v;
    ids.pixelCoord = Cmd::pixel_coord;
    return ids;
}
