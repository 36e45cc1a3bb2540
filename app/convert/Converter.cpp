/*
 * Turns one input into one output: planJobs() makes a job per input, and convertFile() runs it by
 * loading the input into layers, encoding them and writing the bytes. Image files keep their
 * layers, while other inputs are imported from bytes as a single layer. PNG and XPM outputs are
 * streamed from the encoder into the output, and the remaining formats are first built whole in
 * memory. Failures travel as a reason in a string that the caller passes in, and an empty string
 * from convertFile() means success. Messages logged by the readers are caught by a
 * ConvertLog::Capture, which has to exist before the reader is called.
 */
#include "app/convert/Converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "app/convert/ConvertLog.h"
#include "app/document/VlFormat.h"
#include "app/io/AnsiFormat.h"
#include "app/io/BinFormat.h"
#include "app/io/Conversions.h"
#include "app/io/ImageExport.h"
#include "app/io/PngExport.h"
#include "app/io/XBinFormat.h"
#include "app/io/XpmExport.h"
#include "engine/AtomicFile.h"
#include "engine/GzipParallel.h"
#include "engine/MemoryBudget.h"
#include "engine/XConsole.h"
#include "engine/XSurface.h"
#include "engine/TextData.h"
#include "engine/XFonts.h"

namespace {

constexpr char kContext[] = "velmora-convert";

// "art/a.vl" gives "art", "/a.vl" gives "/", and a bare "a.vl" gives an empty string, which
// joinPath() takes as no folder at all.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without its last extension ("art.vl" -> "art"; ".hidden" stays whole).
std::string stemOf(const std::string& path) {
    std::string name = fileOf(path);
    // The dot is searched for in the file name alone, so a dot in a folder name does not count:
    // "my.art/pic" gives "pic". Only the last extension goes, so "a.v2.ans" gives "a.v2".
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Adds a slash only where one is needed: "out" and "a.txt" give "out/a.txt", "/" and "a.txt" give
// "/a.txt", and an empty folder leaves the name relative.
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string errnoText(int error) { return std::strerror(error); }

// Reads to the end, refusing more than limit bytes; `what` names the source in that refusal.
bool readAll(int fd, std::uint64_t limit, std::string& bytes, std::string& failure,
             const std::string& what = "standard input") {
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            // A signal can interrupt the read before any byte has arrived; that is no failure, so
            // the read is repeated.
            if (errno == EINTR) continue;
            failure = errnoText(errno);
            return false;
        }
        // Checked before appending, so bytes never grows past the limit. With a limit of 100 and
        // 90 bytes held, a read of 10 is accepted and a read of 11 is refused.
        if (bytes.size() + static_cast<std::uint64_t>(got) > limit) {
            failure = what + " holds more than " + std::to_string(limit) + " bytes";
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool readVl(const std::string& path, const ConvertSettings& settings, LoadedImage& image, std::string& failure) {
    VlReadResult read;
    // Has to be in place before readVlFile() runs, because the reason for a failure is taken from
    // what is logged during that call; the fixed text serves when nothing was.
    ConvertLog::Capture capture;
    if (!readVlFile(path, settings.glyphCount, read, kContext)) {
        failure = capture.firstError("cannot read the image");
        // The line names the file already.
        const std::string tail = ": " + path;
        // For the path "a.vl", a reason "bad header: a.vl" is cut to "bad header". The comparison
        // is strictly greater, so a reason made up of the tail alone is kept: cutting it would
        // leave an empty string, which convertFile() returns as success.
        if (failure.size() > tail.size() && failure.compare(failure.size() - tail.size(), tail.size(), tail) == 0)
            failure.erase(failure.size() - tail.size());
        return false;
    }
    if (read.outOfRangeGlyphs) {
        ConvertLog::note("glyphs beyond the font's " + std::to_string(settings.glyphCount) +
                         " were read as spaces");
    }
    image.layers = std::move(read.layers);
    return true;
}

// An input read whole into memory, refused unread when it is larger than the format allows. Only a
// regular file is read (a device or a pipe behind a name could deliver without end), from the same
// descriptor that was checked, and never past the limit, even when the file grows meanwhile.
bool readInputFile(const std::string& path, std::uint64_t limit, const char* kind, std::string& bytes,
                   std::string& failure) {
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer; the pipe is then
    // turned away by the regular file check below. O_CLOEXEC keeps the descriptor out of programs
    // started by this process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        failure = errnoText(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        failure = errnoText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        failure = "is not a regular file";
        ok = false;
    } else if (static_cast<std::uint64_t>(st.st_size) > limit) {
        failure = "the file holds " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(limit) +
                  " " + kind + " may have";
        ok = false;
    } else {
        ok = readAll(fd, limit, bytes, failure, "the file");
    }
    ::close(fd);
    return ok;
}

// The imports of the editor on bytes: the picture becomes the image's one layer.
bool importBytes(ConvertFormat format, std::string& bytes, const std::string& source, const ConvertSettings& settings,
                 LoadedImage& image, std::string& failure) {
    // Lives for the whole import, so each branch below can ask it for the first logged error and
    // fall back to a fixed text.
    ConvertLog::Capture capture;
    CellImage cells;
    bool ok = false;
    if (format == ConvertFormat::Ans) {
        AnsiImport import;
        // Only Imported sets ok. Empty and animated files get a fixed reason, while a file that is
        // too large prefers the logged one.
        switch (parseAnsi(bytes, source, settings.glyphCount, import)) {
            case AnsiParse::Imported: ok = true; break;
            case AnsiParse::Empty: failure = "File empty, ignoring"; break;
            case AnsiParse::Animated: failure = "Suspected animated .ans file, aborting"; break;
            case AnsiParse::TooLarge: failure = capture.firstError("more than " + std::to_string(kMaxAnsiRows) + " rows"); break;
        }
        if (import.outOfRangeGlyphs) {
            ConvertLog::note("glyphs beyond the font's " + std::to_string(settings.glyphCount) + " became spaces");
        }
        cells = std::move(import.image);
        image.sauce = std::move(import.sauce);
    } else if (format == ConvertFormat::XBin) {
        XBinImport import;
        ok = parseXBin(bytes, source, settings.glyphCount, import);
        if (!ok) failure = capture.firstError("not a readable XBin file");
        if (ok) warnEmbeddedFont(import.font, source, kXBinImportContext);
        if (import.outOfRangeGlyphs) {
            ConvertLog::note("glyphs beyond the font's " + std::to_string(settings.glyphCount) + " became spaces");
        }
        cells = std::move(import.image);
    } else if (format == ConvertFormat::Bin) {
        BinImport import;
        // The width of a BIN input is kBinDefaultWidth here; no setting changes it.
        ok = parseBin(bytes, kBinDefaultWidth, source, settings.glyphCount, import);
        if (!ok) failure = capture.firstError("not a readable BIN file");
        if (import.outOfRangeGlyphs) {
            ConvertLog::note("glyphs beyond the font's " + std::to_string(settings.glyphCount) + " became spaces");
        }
        cells = std::move(import.image);
    } else if (format == ConvertFormat::Txt) {
        if (bytes.empty()) {
            failure = "No data found";
        } else {
            cells = textToCells(bytes, source);
            // Text can hold bytes and still give no picture: a result without rows is reported as
            // "no lines", and rows without any columns as "No data found".
            ok = cells.height > 0 && cells.width > 0;
            if (!ok) failure = capture.firstError(cells.height > 0 ? "No data found" : "no lines");
        }
    } else {
        // PNG input arrives here. A cell width above 0 in the settings takes both sides of the
        // cell from there; otherwise the size is worked out from the file name without its folder.
        const XPoint size = settings.cellWidth > 0 ? XPoint(settings.cellWidth, settings.cellHeight)
                                                   : pngCellSize(fileOf(source));
        ok = pngToCells(bytes, source, fileOf(source), size, settings.uniqueGlyphs, cells);
        if (!ok) failure = capture.firstError("cannot convert the picture");
    }
    // The layers of the image are replaced only after a successful import, so a failure leaves
    // them as they were.
    if (!ok) return false;
    image.layers.clear();
    image.layers.push_back(layerOf(cells));
    return true;
}

// The default is the text limit. It is not meant for image files: loadInput() and loadStdin() send
// those to readVl() without asking for a limit here.
std::uint64_t sizeLimit(ConvertFormat format) {
    switch (format) {
        case ConvertFormat::Ans: return kMaxAnsiBytes;
        case ConvertFormat::Png: return kMaxPngBytes;
        case ConvertFormat::XBin: return kMaxXBinBytes;
        case ConvertFormat::Bin: return kMaxBinBytes;
        default: return kMaxTextBytes;
    }
}

// Completes the refusal sentence, article included: "the file holds 900 bytes, more than the 800
// an XBin file may have".
const char* kindOf(ConvertFormat format) {
    switch (format) {
        case ConvertFormat::Ans: return "an ANSI file";
        case ConvertFormat::Png: return "a PNG file";
        case ConvertFormat::XBin: return "an XBin file";
        case ConvertFormat::Bin: return "a BIN file";
        default: return "a text file";
    }
}

// Standard input is read whole so that its format can be told from its first bytes; an image goes
// through a private temporary file, since the image reader takes a path.
bool loadStdin(const ConvertSettings& settings, LoadedImage& image, std::string& failure) {
    std::string bytes;
    if (!readAll(STDIN_FILENO, kMaxStdinBytes, bytes, failure)) return false;
    const auto format = inputFormatOfBytes(bytes);
    if (!format) {
        failure = "standard input is empty";
        return false;
    }
    if (*format != ConvertFormat::Vl) {
        // The read above used the one limit for standard input, since the format was not yet
        // known. Now that it is, the limit that a file of this format would get applies as well.
        if (bytes.size() > sizeLimit(*format)) {
            failure = "standard input holds " + std::to_string(bytes.size()) + " bytes, more than the " +
                      std::to_string(sizeLimit(*format)) + " " + kindOf(*format) + " may have";
            return false;
        }
        return importBytes(*format, bytes, "standard input", settings, image, failure);
    }
    const char* tmp = std::getenv("TMPDIR");
    // mkstemp() replaces the six X characters inside this string, so afterwards pattern holds the
    // real path, which readVl() and unlink() both need. An unset or empty TMPDIR means /tmp.
    std::string pattern = joinPath(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", "velmora-convert-XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        failure = "cannot buffer standard input: " + errnoText(errno);
        return false;
    }
    std::size_t done = 0;
    // One write may take only part of the bytes, so the loop goes on from where the last one
    // stopped. On a failure the temporary file is closed and removed before returning.
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            failure = "cannot buffer standard input: " + errnoText(errno);
            ::close(fd);
            ::unlink(pattern.c_str());
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
    // The file is removed whether or not the read succeeds. Its made-up path also stays out of a
    // reason that ends with it, because readVl() cuts that ending off.
    const bool ok = readVl(pattern, settings, image, failure);
    ::unlink(pattern.c_str());
    return ok;
}

// The default stands for XPM. The image, PNG and ANSI formats never reach this from
// encodeOutput(), which handles them before its call.
ExportFormat exportFormatOf(ConvertFormat format) {
    switch (format) {
        case ConvertFormat::Txt: return ExportFormat::Txt;
        case ConvertFormat::Csv: return ExportFormat::Csv;
        case ConvertFormat::Xml: return ExportFormat::Xml;
        case ConvertFormat::BBCode: return ExportFormat::BBCode;
        case ConvertFormat::Cdda: return ExportFormat::Cdda;
        case ConvertFormat::XBin: return ExportFormat::XBin;
        case ConvertFormat::Bin: return ExportFormat::Bin;
        default: return ExportFormat::Xpm;
    }
}

bool gzipRecords(const std::vector<ImageLayer>& layers, std::string& bytes, std::string& failure) {
    // Layers that cannot be stored are refused before encodeVl() builds the records, so the reason
    // names the shape and no memory is spent on them.
    if (const auto refusal = vlShapeRefusal(layers)) {
        failure = "cannot be written as an image: " + *refusal;
        return false;
    }
    const std::vector<std::uint8_t> records = encodeVl(layers);
    bytes.clear();
    // The editor's own writer settings: the same pieces give the same stream.
    return writeGzipParallel(
        records.size(),
        [&](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
            std::memcpy(out, records.data() + offset, n);
        },
        [&](const std::uint8_t* data, std::size_t n) {
            bytes.append(reinterpret_cast<const char*>(data), n);
            return true;
        },
        GzipParallelOptions{}, &failure);
}

// The editor's own limit on pictures (pictureRefusal): both pixel formats are written in bands.
bool pictureAllowed(ConvertFormat format, const CellImage& flat, std::string& failure) {
    // Formats without pixels pass at once. For the two others the cell counts are turned into
    // pixels with the art font, since the limit concerns the finished picture and not the number
    // of cells.
    if (format != ConvertFormat::Png && format != ConvertFormat::Xpm) return true;
    const XConsole::PictureSize size = XConsole::pictureSize(flat.width, flat.height, kArtFontSlot);
    const std::string why = pictureRefusal(size.width, size.height);
    if (why.empty()) return true;
    failure = "the picture cannot be written: " + why;
    return false;
}

bool writeToStdout(const std::uint8_t* data, std::size_t size, std::string& failure) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(STDOUT_FILENO, data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes also counts as a failure, otherwise the loop could run forever
        // without getting any further.
        if (put <= 0) {
            failure = "cannot write to standard output: " + errnoText(errno);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// A PNG or XPM goes from the encoder straight into the output, band by band, and never whole into
// memory.
bool streamPictureOutput(const ConvertJob& job, const CellImage& flat, std::string& failure) {
    // Asked before the output is opened, so a picture that is too large never touches the output
    // path.
    if (!pictureAllowed(job.format, flat, failure)) return false;
    std::function<bool(const std::uint8_t*, std::size_t)> put;
    // Built for standard output too, with an empty name, but then never opened or committed. It is
    // declared outside the branch because the put lambda below refers to it during the whole
    // encoding.
    AtomicFile file(job.output == "-" ? std::string() : job.output, job.replace);
    if (job.output == "-") {
        put = [&failure](const std::uint8_t* data, std::size_t size) { return writeToStdout(data, size, failure); };
    } else {
        if (!file.open()) {
            failure = file.failure();
            return false;
        }
        put = [&file](const std::uint8_t* data, std::size_t size) { return file.write(data, size); };
    }
    const bool encoded =
        job.format == ConvertFormat::Png
            ? streamPng(flat, put, failure)
            : streamXpm(
                  flat,
                  [&put](std::string_view bytes) {
                      return put(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                  },
                  failure);
    // The commit runs only after the encoder has finished, so a picture cut short by an error is
    // not put in place of the output.
    const bool ok = encoded && (job.output == "-" || file.commit());
    // When a write to the file fails, the encoder only sees that put returned false. The reason
    // kept by the file is closer to the cause and replaces the encoder's.
    if (!ok && !file.failure().empty()) failure = file.failure();
    return ok;
}

}  // namespace

bool standardAnsiCode(const XColor& color, bool isForeground, int& code, const XPoint& cell) {
    // Indexes 0 to 7 are the normal colours and 8 to 15 the bright ones; a negative index means
    // that the colour is not among them and the nearest is looked up.
    int index = standardAnsiIndex(color);
    if (index < 0) {
        index = nearestAnsiIndex(color);
        const XColor& nearest = index < 8 ? kAnsiNormalColors[static_cast<std::size_t>(index)]
                                          : kAnsiBrightColors[static_cast<std::size_t>(index - 8)];
        ConvertLog::note("colour " + color.toBraceText() + " at " + pointText(cell.x, cell.y) +
                         " is no ANSI colour, written as the nearest, " + nearest.toBraceText());
    }
    // Bright and normal versions share a code and differ in the result. Index 12 as a foreground
    // gives 30 + 4 = 34 and true; index 4 as a background gives 40 + 4 = 44 and false.
    code = (isForeground ? 30 : 40) + index % 8;
    return index >= 8;
}

// A refused job stays in the list with its reason, so the list has one entry for each input and
// convertFile() reports the refusal when the job's turn comes.
std::vector<ConvertJob> planJobs(const ConvertOptions& options) {
    std::vector<ConvertJob> jobs;
    std::set<std::string> outputs;
    const ConvertFormat format = options.format();
    for (const std::string& input : options.inputs) {
        ConvertJob job;
        job.input = input;
        job.format = format;
        job.replace = options.force;
        // A named output wins over everything else. Without one, standard input goes to standard
        // output even when an output folder is set, and a file goes to that folder or, by default,
        // next to its input.
        if (!options.output.empty()) {
            job.output = options.output;
        } else if (input == "-") {
            job.output = "-";
        } else {
            const std::string folder = options.outDir.empty() ? folderOf(input) : options.outDir;
            job.output = joinPath(folder, stemOf(input) + outputSuffix(format));
        }
        if (job.output != "-") {
            struct stat st {};
            // The insert comes first so that the name is recorded even when a later check refuses
            // the job. With an output folder, "x/a.vl" and "y/a.vl" lead to the same output, and
            // the second is refused, with or without --force.
            if (!outputs.insert(job.output).second) {
                job.refusal = "its output " + job.output + " is also the output of an earlier input";
            } else if (::lstat(job.output.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                job.refusal = "its output " + job.output + " is a folder";
            } else if (::lstat(job.output.c_str(), &st) == 0 && !options.force) {
                job.refusal = "output " + job.output + " exists (--force replaces it)";
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

CellImage flattenLayers(const std::vector<ImageLayer>& layers, const std::string& name, bool keepTransparent) {
    // The first layer sets the size of the picture, and no layers at all give an empty one. The
    // loops below are bounded by the picture and by each layer, so a layer of another size is
    // neither read nor written out of range.
    const std::int32_t w = layers.empty() ? 0 : layers.front().width();
    const std::int32_t h = layers.empty() ? 0 : layers.front().height();
    CellImage image(w, h, CellImageCell{32, colorBlack, keepTransparent ? colorKey : colorBlack});
    image.name = name;
    for (const ImageLayer& layer : layers) {
        for (std::int32_t x = 0; x < w && x < layer.width(); ++x) {
            for (std::int32_t y = 0; y < h && y < layer.height(); ++y) {
                const XCell& c = layer(x, y);
                // Layers come bottom first, so a later opaque cell replaces an earlier one, and a
                // transparent cell leaves what is already there.
                if (!isTransparent(c)) image.at(x, y) = CellImageCell{c.glyph, c.fore, c.back};
            }
        }
    }
    return image;
}

bool loadInput(const std::string& input, const ConvertSettings& settings, LoadedImage& image,
               std::string& failure) {
    if (input == "-") {
        image.name = "stdin";
        return loadStdin(settings, image, failure);
    }
    struct stat st {};
    // stat() follows links, so a link to an image is accepted. readInputFile() checks the type
    // again on the open descriptor, since the name may lead to another file by then.
    if (::stat(input.c_str(), &st) != 0) {
        failure = errnoText(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        failure = "is a folder, not an image file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        failure = "is not a regular file";
        return false;
    }
    const auto format = inputFormatOfFile(input);
    if (!format) {
        failure = "unknown input format (the converter reads .vl, .ans, .xb, .bin, .txt and .png files)";
        return false;
    }
    image.name = stemOf(input);
    // Image files are read by path with the reader's own checks; the other formats are read into
    // memory first, under the limit for their format.
    if (*format == ConvertFormat::Vl) return readVl(input, settings, image, failure);
    std::string bytes;
    if (!readInputFile(input, sizeLimit(*format), kindOf(*format), bytes, failure)) return false;
    return importBytes(*format, bytes, input, settings, image, failure);
}

// The input's own record, else a new one titled with the image's name.
SauceRecord sauceFor(const LoadedImage& image) {
    SauceRecord record = image.sauce.value_or(SauceRecord());
    // Also fills the title of an input's own record when that is empty. The name is cut to
    // kSauceTitleSize characters, and a title that is already there is left alone.
    if (record.title.empty()) record.title = image.name.substr(0, kSauceTitleSize);
    return record;
}

bool encodeOutput(ConvertFormat format, const LoadedImage& image, const ConvertSettings& settings,
                  std::string& bytes, std::string& failure) {
    // The only output that keeps the layers apart; every other format gets them flattened.
    if (format == ConvertFormat::Vl) return gzipRecords(image.layers, bytes, failure);
    if (format == ConvertFormat::Ans && usesDialect(settings.ansi)) {
        // Uncovered cells stay transparent here, unlike in the flattening further down, which
        // paints them black.
        const CellImage flat = flattenLayers(image.layers, image.name, true);
        ExportText text = encodeAnsiDialect(flat, settings.ansi);
        if (!text.ok()) {
            failure = text.refusal;
            return false;
        }
        if (!settings.sauce) {
            bytes = std::move(text.bytes);
            return true;
        }
        SauceRecord record = sauceFor(image);
        record.dataType = kSauceDataCharacter;
        record.fileType = kSauceFileAnsi;
        // These record fields have 16 bits, so larger sizes are capped and do not wrap: a width of
        // 70000 is recorded as 65535.
        record.tInfo = {static_cast<std::uint16_t>(std::min(flat.width, 65535)),
                        static_cast<std::uint16_t>(std::min(flat.height, 65535)), 0, 0};
        bytes = encodeSauce(text.bytes, record);
        return true;
    }
    const CellImage flat = flattenLayers(image.layers, image.name);
    if (!pictureAllowed(format, flat, failure)) return false;
    if (format == ConvertFormat::Png) return pngOf(flat, bytes, failure);
    if (format == ConvertFormat::Ans) {
        if (flat.width < 1 || flat.width > kMaxImageSide) {
            failure = "Image width must be 1 to " + std::to_string(kMaxImageSide) + " to export .ans (it is " +
                      std::to_string(flat.width) + ")";
            return false;
        }
        AnsiExportSettings ansi;
        // The encoder gets its colour codes from standardAnsiCode(), which replaces colours
        // outside the sixteen and notes each replacement.
        ansi.ansiCode = standardAnsiCode;
        if (settings.sauce) ansi.sauce = sauceFor(image);
        bytes = encodeAnsi(flat, ansi);
        return true;
    }
    // The formats left over share one exporter, which hands back either the bytes or a refusal.
    ExportText text = exportText(exportFormatOf(format), flat, settings.text);
    if (!text.ok()) {
        failure = text.refusal;
        return false;
    }
    bytes = std::move(text.bytes);
    return true;
}

bool writeOutput(const std::string& output, const std::string& bytes, std::string& failure, bool replace) {
    if (output == "-") return writeToStdout(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), failure);
    AtomicFile file(output, replace);
    // The chain stops at the first step that fails, so commit() is reached only when everything
    // was written; the reason comes from the file object in all three cases.
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        failure = file.failure();
        return false;
    }
    return true;
}

std::string convertFile(const ConvertJob& job, const ConvertSettings& settings) {
    if (!job.refusal.empty()) return job.refusal;
    LoadedImage image;
    std::string failure;
    if (!loadInput(job.input, settings, image, failure)) return failure;
    std::uint64_t cells = 0;
    // The cells of all layers are added up, since a layered image needs memory for each. The cast
    // makes the multiplication 64 bits wide.
    for (const ImageLayer& layer : image.layers) cells += static_cast<std::uint64_t>(layer.width()) * layer.height();
    if (job.format == ConvertFormat::Png || job.format == ConvertFormat::Xpm) {
        const CellImage flat = flattenLayers(image.layers, image.name);
        // The flat picture is all the encoder needs from here on, so the layers are released
        // before the share is taken and do not sit in memory during the encoding.
        image.layers.clear();
        image.layers.shrink_to_fit();
        // The workers share one budget for the pictures they encode at once.
        std::optional<MemoryBudget::Share> share;
        if (settings.budget != nullptr) share.emplace(*settings.budget, bandBytes(flat));
        if (!streamPictureOutput(job, flat, failure)) return failure;
        return "";
    }
    std::optional<MemoryBudget::Share> share;
    // Reserves an estimate of two flat cells for each cell of each layer: three layers of 100 by
    // 50 count as 15000 cells, so 30000 times the cell size. The share is held until the function
    // returns, which covers encoding and writing.
    if (settings.budget != nullptr) share.emplace(*settings.budget, cells * sizeof(CellImageCell) * 2);
    std::string bytes;
    if (!encodeOutput(job.format, image, settings, bytes, failure)) return failure;
    if (!writeOutput(job.output, bytes, failure, job.replace)) return failure;
    return "";
}
