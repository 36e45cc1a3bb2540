// Journal frames taken from images in memory (see JournalFormat.h): the edited image, whose layers
// report which tiles changed since its last frame, and a parked one, which does not change while it
// is parked. Taking a frame marks what it took as journaled (the layers' places and tiles, the
// history's records), so the next frame of the same image carries only what changes after it.
// The copies are plain cells and records; encoding and compressing are left to the journal's writer.
// Errors: none. Threading: main thread (the images belong to it).
#pragma once

#include "app/document/CArt.h"
#include "app/document/ImageEntry.h"
#include "app/document/JournalFormat.h"

// A fresh frame starts a journal. `fileBase` asks for a frame over the image's file, which the caller
// has checked (the image's journalBaseIsFile(), its file's size and time in the frame).
JournalFrame editedImageFrame(CArt& image, const ImageEntry& entry, bool fresh, bool fileBase);
JournalFrame parkedImageFrame(const ImageEntry& entry, bool fresh);
