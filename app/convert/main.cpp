// velmora-convert: converts cell images between the editor's formats from the command line, with the
// editor's own readers, writers and fonts and without any window or video driver.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/convert/ConvertData.h"
#include "app/convert/ConvertLog.h"
#include "app/convert/ConvertOptions.h"
#include "app/convert/ConvertRun.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0"
#endif

namespace {

// Exit code for a run that could not start: bad options, no data folder or no usable fonts. It
// differs from 1, which stands for failed work.
constexpr int kUsageError = 2;

int usageError(const std::string& text) {
    std::fprintf(stderr, "velmora-convert: %s\nTry 'velmora-convert --help' for more information.\n", text.c_str());
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parseConvertOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return usageError(parsed.error);
    const ConvertOptions& options = parsed.options;
    // Help and version are answered before the data folder is looked for, so both work without
    // one.
    if (options.help) {
        std::fputs(convertUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("velmora-convert %s\n", VELMORA_VERSION);
        return 0;
    }

    ConvertLog::install();
    std::string failure;
    const std::string data = findDataFolder(options.dataDir, executablePath(), failure);
    if (data.empty()) return usageError(failure);
    ConvertSettings settings;
    settings.cellWidth = options.cellWidth;
    settings.cellHeight = options.cellHeight;
    settings.uniqueGlyphs = options.uniqueGlyphs;
    settings.sauce = options.sauce;
    // With the UTF-8 option unset, true is passed here but false goes to the ANSI settings below.
    if (!loadConvertFonts(data, options.font, options.utf8.value_or(true), settings, failure)) {
        return usageError(failure);
    }
    settings.text.withSauce = options.sauce;
    ansiColorsOf(options.colors, settings.ansi.colors);
    settings.ansi.utf8 = options.utf8.value_or(false);
    // Copied only after loadConvertFonts() has run, since nothing earlier in main() sets these two
    // fields of settings.text.
    settings.ansi.codePoints = settings.text.codePoints;
    settings.ansi.fontSetName = settings.text.fontSetName;
    if (!options.outDir.empty()) {
        std::error_code ec;
        // A folder that already exists is not an error. It is created before the jobs are planned,
        // so their outputs have a place to go.
        std::filesystem::create_directories(options.outDir, ec);
        if (ec) {
            std::fprintf(stderr, "velmora-convert: %s: cannot create the folder: %s\n", options.outDir.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }

    RunOptions run;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the number is unknown, so one thread is the
    // minimum. With no job count given, 8 cores mean 8 threads.
    run.threads = options.jobs > 0 ? static_cast<unsigned>(options.jobs) : (cores > 0 ? cores : 1);
    run.quiet = options.quiet;
    // Quiet wins when both options are given.
    run.verbose = options.verbose && !options.quiet;
    run.progress = !options.quiet && ::isatty(STDERR_FILENO) == 1;
    return runConversions(planJobs(options), settings, run);
}
