/*
 * Sorts the program's arguments into flags, single-value switches and a list of files. parse()
 * walks the arguments in order, skipping null ones, and parseArgument() runs each through one
 * else-if chain. Plain flags must equal the whole argument, while the switches that carry a value
 * are matched anywhere inside it.
 */
#include "app/shell/CommandLine.h"

namespace {

// The text after the argument's first ":" into value; a ":" in last position leaves value alone.
bool takeValue(const std::string& argument, std::string& value) {
    // Splitting at the first colon keeps later ones in the value: "-open:C:/art/a.vl" yields
    // "C:/art/a.vl".
    std::size_t colon = argument.find(':');
    if (colon == std::string::npos || colon + 1 == argument.size()) return false;
    value = argument.substr(colon + 1);
    return true;
}

void appendVlUnlessPresent(std::string& path) {
    if (path.find(".vl") == std::string::npos) path += ".vl";
}

}  // namespace

void CommandLine::parse(int argc, const char* const* argv) {
    for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr) parseArgument(argv[i], i == 0);
    }
}

void CommandLine::parseArgument(const std::string& argument, bool programPath) {
    auto contains = [&](const char* text) { return argument.find(text) != std::string::npos; };
    if (argument == "--version") {
        version = true;
    } else if (argument == "-showFatal") {
        showFatal = true;
    } else if (argument == "-kestrine") {
        kestrine = true;
    } else if (argument == "-uniqueGlyphs") {
        uniqueGlyphs = true;
    } else if (argument == "-exportAll") {
        exportAll = true;
    } else if (contains("-txt2vl:")) {
        takeValue(argument, txtSource);
    } else if (contains("-png2vl:")) {
        takeValue(argument, pngSource);
    } else if (contains("-create:")) {
        if (takeValue(argument, createName)) {
            // Cuts at the last ".vl", along with whatever follows it: "a.vl.vl" becomes "a.vl".
            std::size_t vl = createName.rfind(".vl");
            if (vl != std::string::npos) createName.erase(vl);
        }
    } else if (contains("-open:")) {
        // Only a value just taken gets the extension; otherwise a bare "-open:" would turn an
        // empty path into ".vl".
        if (takeValue(argument, openPath)) appendVlUnlessPresent(openPath);
    } else if (contains("-export:")) {
        if (takeValue(argument, exportPath)) appendVlUnlessPresent(exportPath);
    } else if (!programPath && !argument.empty() && argument.front() != '-') {
        files.push_back(argument);
    }
}
