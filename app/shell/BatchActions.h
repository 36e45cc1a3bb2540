// BatchActions: the image actions of the command line ("-exportAll", "-create:", "-open:",
// "-export:"), run once after the program object exists and before the main loop, and the choice of
// a video driver for runs that never show a window.
// Paths: the create, open and export values are taken relative to the base image folder.
// Errors: a failed action is logged by the library and still ends the batch run normally, except an
// unreadable image named by "-open:", which ends it with 1.
// Threading: main thread only.
#pragma once

#include <optional>

class CommandLine;

// True when the command line asks for an action that ends the process without the interface.
bool isBatchRun(const CommandLine& commandLine);

// For a batch run with no reachable X or Wayland display and no SDL_VIDEODRIVER of the user's: picks
// SDL's dummy video driver, or the offscreen one where that is missing, before the engine starts, so
// images convert on machines without a display.
void chooseBatchVideoDriver(const CommandLine& commandLine);

// The batch actions in their fixed order, the first that applies ending the run: export all, create,
// open (created and opened when missing; the run goes on), export. The exit code when the process
// should now end: 0, or 1 when "-open:" names a file that exists but cannot be read (it is kept).
std::optional<int> runBatchActions(CommandLine& commandLine);
