// The program's start-up sequence and its exit routine.
// velmoraMain() runs the steps in their fixed order: command line, log, crash handler, exit routine,
// resources, configuration, network, glyph layouts and the early font-configuration check, the engine
// (fonts, window, root console), the window caption, the start font and the frame-rate cap. Every
// failure on the way is FATAL (the process ends with 1 and the configuration is not saved).
// Threading: main thread.
#pragma once

#include <istream>
#include <string>

int velmoraMain(int argc, char** argv);

// Registered with atexit() at start-up: saves the configuration on every exit that did not end in a
// fatal error.
void exitVelmora();

// The early check of the font configuration's lines (path names the file in messages): every line that
// is not empty or a comment has the value count of a set or a scaled set (FATAL otherwise), and every
// offered set's art-layout row count in 1~64 raises artRows to it; other row counts are an ERROR
// naming the line and raise nothing.
void checkFontConfigLines(std::istream& in, const std::string& path, int& artRows);
