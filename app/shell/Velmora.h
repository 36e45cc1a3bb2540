// The program's start-up sequence and its exit routine.
// velmoraMain() runs the steps in their fixed order: command line, log, crash handler, exit routine,
// resources, configuration, network, glyph layouts and the early font-configuration check, the engine
// (fonts, window, root console), the window caption, the start font and the frame-rate cap. Every
// failure on the way is FATAL (the process ends with 1 and the configuration is not saved).
// Threading: main thread.
#pragma once

int velmoraMain(int argc, char** argv);

// Registered with atexit() at start-up: saves the configuration on every exit that did not end in a
// fatal error.
void exitVelmora();
