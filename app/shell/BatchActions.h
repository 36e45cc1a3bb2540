// BatchActions: the image actions of the command line ("-exportAll", "-create:", "-open:",
// "-export:"), run once after the program object exists and before the main loop, and the choice of
// a video driver for runs that never show a window.
// Paths: the create, open and export values are taken relative to the base image folder.
// Errors: a failed action is logged by the library and still ends the batch run normally.
// Threading: main thread only.
#pragma once

class CommandLine;

// True when the command line asks for an action that ends the process without the interface.
bool isBatchRun(const CommandLine& commandLine);

// For a batch run with no reachable X or Wayland display and no SDL_VIDEODRIVER of the user's: picks
// SDL's dummy video driver, or the offscreen one where that is missing, before the engine starts, so
// images convert on machines without a display.
void chooseBatchVideoDriver(const CommandLine& commandLine);

// The batch actions in their fixed order, the first that applies ending the run: export all, create,
// open (created when missing; the run goes on), export. True when the process should now end with 0.
bool runBatchActions(CommandLine& commandLine);
