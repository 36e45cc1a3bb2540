// CommandLine: the switches of the program's command line, read once before anything else starts.
// Every argument, the program path included, is examined in turn; the first rule that matches applies and
// later arguments overwrite earlier values. An argument after the program path that matches no rule and
// does not start with "-" names a file to open; other unknown arguments are ignored without a message;
// the file-system switches ("-nonportable", "-customFilePath:", "-basedir:") are the resource manager's.
// Ownership: one, made by the entry point; plain values.
// Errors: none; a switch without a value leaves its value unchanged.
// Threading: filled on the main thread before any other thread exists, read-only afterwards.
#pragma once

#include <string>
#include <vector>

class CommandLine {
public:
    void parse(int argc, const char* const* argv);
    // One argument through the rules; programPath: it is argv[0], never a file to open.
    void parseArgument(const std::string& argument, bool programPath = false);

    bool version = false;       // "--version": print the version and the folders in use, then exit
    bool showFatal = false;     // "-showFatal": the fatal box shows the fatal log line
    bool kestrine = false;      // "-kestrine": the alternate art glyph layout (32 by 10)
    bool uniqueGlyphs = false;  // "-uniqueGlyphs": option of the PNG conversion
    bool exportAll = false;     // "-exportAll": export every library image to PNG, then exit
    std::string txtSource;      // "-txt2vl:": text file to convert, then exit
    std::string pngSource;      // "-png2vl:": PNG file to convert, then exit
    std::string createName;     // "-create:": image to create, then exit; cut at its last ".vl"
    std::string openPath;       // "-open:": image to open (or create); ends in ".vl"
    std::string exportPath;     // "-export:": image to export, then exit; ends in ".vl"
    std::vector<std::string> files;  // files to open from anywhere, in command-line order
};
