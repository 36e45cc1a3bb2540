// UndoMessage: the message-line text that names what an undo or a redo just replayed, such as
// "Undo: lock layer 1" or "Redo: change 12 cells".
// Reads the replayed records and the image after the replay (whether a hide or lock record hid or
// locked its layer depends on the state it left). Pure function; no errors. Threading: main thread.
#pragma once

#include <string>

#include "app/document/CArt.h"
#include "app/document/UndoHistory.h"

// view: what nextAction(redo) answered before the replay; art: the image after it.
std::string undoMessage(const UndoHistory::ActionView& view, const CArt& art, bool redo);
