#include "app/browser/LibraryImport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "app/browser/CImages.h"
#include "app/browser/CPathButton.h"
#include "app/browser/LibraryNames.h"
#include "app/document/VlFormat.h"
#include "app/io/AnsiFormat.h"
#include "app/io/CellImage.h"
#include "app/io/Conversions.h"
#include "engine/JLog.h"

namespace fs = std::filesystem;

namespace LibraryImport {

namespace {

const char* const kContext = "LibraryImport::open()";

enum class Kind { Vl, Ans, Txt, Png };

std::optional<Kind> kindOf(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".vl") return Kind::Vl;
    if (ext == ".ans") return Kind::Ans;
    if (ext == ".txt") return Kind::Txt;
    if (ext == ".png") return Kind::Png;
    return std::nullopt;
}

std::uint64_t sizeLimit(Kind kind) {
    switch (kind) {
        case Kind::Ans:
            return kMaxAnsiBytes;
        case Kind::Txt:
            return kMaxTextBytes;
        case Kind::Png:
            return kMaxPngBytes;
        case Kind::Vl:
            break;
    }
    return std::numeric_limits<std::uint64_t>::max();
}

// The source's bytes by ordinary file reading (it may lie anywhere, outside the virtual file system);
// the size is checked before anything is allocated.
bool readSource(const fs::path& path, std::uint64_t limit, std::string& bytes, std::string& failure) {
    std::error_code ec;
    const std::uint64_t size = fs::file_size(path, ec);
    if (ec) {
        failure = ec.message();
        return false;
    }
    if (size > limit) {
        failure = "the file is " + std::to_string(size) + " bytes, at most " + std::to_string(limit) +
                  " can be imported";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        failure = "the file could not be read";
        return false;
    }
    return true;
}

// The cells of a non-native source, checked the way the editor's own imports check them.
bool cellsOf(Kind kind, const fs::path& source, const std::string& name, int glyphCount,
             std::vector<ImageLayer>& layers, std::string& failure) {
    std::string bytes;
    if (!readSource(source, sizeLimit(kind), bytes, failure)) return false;
    const std::string path = source.string();
    CellImage image;
    if (kind == Kind::Txt) {
        image = textToCells(bytes, path);
        if (image.width <= 0 || image.height <= 0) {
            failure = "the text holds no picture";
            return false;
        }
    } else if (kind == Kind::Png) {
        if (!pngToCells(bytes, path, name + ".png", pngCellSize(name + ".png"), false, image)) {
            failure = "the PNG sheet could not be converted (see run.log)";
            return false;
        }
    } else {
        AnsiImport imported;
        if (parseAnsi(bytes, path, glyphCount, imported) != AnsiParse::Imported) {
            failure = "the ANSI art could not be imported (see run.log)";
            return false;
        }
        image = std::move(imported.image);
    }
    layers.push_back(layerOf(image));
    return true;
}

// The library path a listed image has for this source, when the source is one of the library's files.
std::optional<std::string> listedPath(const CImages& images, const fs::path& source) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(images.rootPath, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::weakly_canonical(source, ec);
    if (ec) return std::nullopt;
    const fs::path relative = file.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    const std::string path = images.rootPath + "/" + relative.generic_string();
    if (!images.findEntryByPath(path)) return std::nullopt;
    return path;
}

// A name for the new file: the source's own when it is free, else the first free copy name. Taken
// means a file of that name (native or ANSI twin) exists or an entry is listed under it.
std::string freeName(const CImages& images, const std::string& stem) {
    const std::string base = imageNameRefusal(stem) ? "imported" : stem;
    const auto taken = [&](const std::string& name) {
        const std::string path = images.rootPath + "/" + name;
        std::error_code ec;
        return fs::exists(path + "." + kImageExtension, ec) || fs::exists(path + ".ans", ec) ||
               fs::exists(path + ".ANS", ec) || images.findEntryByPath(path + "." + kImageExtension);
    };
    return taken(base) ? duplicateName(base, taken) : base;
}

// Creates the empty file at path, refusing one that exists (another program may have just made it).
bool reserve(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Lists the new file among the top-level images, in the library's order of names.
CPathButton* list(CImages& images, const std::string& path, const std::string& name) {
    int at = 1;
    while (at < images.entryCount()) {
        const CPathButton* e = images.entryAt(at);
        if (e->row.depth != 1 || e->isFolder() || !lessWithoutCase(e->imageName(), name)) break;
        ++at;
    }
    CPathButton* entry = images.insertEntry(at, path, 1);
    if (!entry->init()) {
        images.removeEntry(at);
        return nullptr;
    }
    entry->onDisk = true;
    images.layoutEntries();
    return entry;
}

std::optional<std::string> refuse(CImages& images, const std::string& source, const std::string& reason) {
    VOK::log().error("Unable to open " + source + ": " + reason, kContext);
    images.host().message("Unable to open " + source + ": " + reason);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> open(CImages& images, const std::string& source) {
    const fs::path sourcePath(source);
    std::error_code ec;
    const fs::file_status status = fs::status(sourcePath, ec);
    if (ec || !fs::exists(status)) return refuse(images, source, "no such file");
    if (!fs::is_regular_file(status)) return refuse(images, source, "not a file");
    const std::optional<Kind> kind = kindOf(sourcePath);
    if (!kind) return refuse(images, source, "Velmora opens .vl, .ans, .txt and .png files");

    if (*kind == Kind::Vl) {
        if (const std::optional<std::string> listed = listedPath(images, sourcePath)) {
            for (int i = 0; i < images.entryCount(); ++i) {
                if (images.entryAt(i)->imagePath() != *listed) continue;
                if (!images.openEntry(images.entryAt(i))) return std::nullopt;
                return listed;
            }
        }
    }

    const int glyphCount = images.documentSettings().glyphCount;
    std::vector<ImageLayer> layers;
    std::string failure;
    if (*kind == Kind::Vl) {
        VlReadResult checked;
        if (!checkVlFile(source, glyphCount, checked, kContext, std::numeric_limits<std::uint64_t>::max()))
            return refuse(images, source, "not a readable image file (see run.log)");
    } else if (!cellsOf(*kind, sourcePath, sourcePath.stem().string(), glyphCount, layers, failure)) {
        return refuse(images, source, failure);
    }

    std::string name;
    std::string path;
    // Another program may take a free name between the look and the creation: look again then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = freeName(images, sourcePath.stem().string());
        path = images.rootPath + "/" + name + "." + kImageExtension;
        if (reserve(path)) break;
        path.clear();
    }
    if (path.empty()) return refuse(images, source, "no free name in " + images.rootPath);

    bool written = false;
    if (*kind == Kind::Vl) {
        // The bytes as they are: the image is the user's file, not what this version makes of it.
        written = fs::copy_file(sourcePath, path, fs::copy_options::overwrite_existing, ec) && !ec;
        if (!written) failure = "the copy into " + path + " failed: " + ec.message();
    } else {
        written = writeVlFile(path, layers, kContext, &failure);
    }
    if (!written) {
        fs::remove(path, ec);
        return refuse(images, source, failure);
    }
    CPathButton* entry = list(images, path, name);
    if (entry == nullptr) {
        fs::remove(path, ec);
        return refuse(images, source, "the imported image could not be read back");
    }
    VOK::log().info("Imported " + source + " into " + path, kContext);
    if (!images.openEntry(entry)) return std::nullopt;
    images.host().message("Imported into " + path);
    return path;
}

}  // namespace LibraryImport
