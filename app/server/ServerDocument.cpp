/*
 * Turns a file into the shared document and writes the document back as .vl. load() fixes target_
 * from the source name, and save() and datedName() build on it, so load() has to come first.
 * Failures go through refuse(), which sets the reason, logs it and returns false.
 */
#include "app/server/ServerDocument.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/convert/Converter.h"
#include "app/document/VlFormat.h"
#include "app/io/AnsiFormat.h"
#include "app/io/Sauce.h"
#include "engine/JLog.h"

namespace {

constexpr const char* kContext = "ServerDocument";

// Ignores letter case, so "A.VL" counts. A file named just ".vl" does not, since filesystem treats
// it as a name without an extension.
bool endsWithVl(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() == 3 && (ext[1] == 'v' || ext[1] == 'V') && (ext[2] == 'l' || ext[2] == 'L');
}

bool refuse(std::string& failure, const std::string& why) {
    failure = why;
    if (JLog::instance() != nullptr) JLog::instance()->error(why, kContext);
    return false;
}

// The metadata record of an imported source travels with the shared document: title, author, group,
// date, comments, iCE colours and font name.
void readRecord(const std::string& file, CollabDocument& document) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size < kSauceRecordSize || size > kMaxAnsiBytes) return;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto sauce = parseSauce(bytes);
    if (!sauce) return;
    const SauceRecord& r = sauce->record;
    document.title = r.title;
    document.author = r.author;
    document.group = r.group;
    // A blank date or font name leaves the document's value in place, while title, author and
    // group are replaced even by blank ones.
    if (!r.date.empty()) document.date = r.date;
    document.comments.clear();
    for (const std::string& line : r.comments) {
        if (!document.comments.empty()) document.comments += "\n";
        document.comments += line;
    }
    document.iceColors = r.iceColors();
    document.use9pxFont = r.letterSpacing() == SauceLetterSpacing::NinePixels;
    if (!r.fontName.empty()) document.fontName = r.fontName;
}

}  // namespace

bool ServerDocument::load(const std::string& file, CollabDocument& document, std::string& failure) {
    const std::filesystem::path source(file);
    // "art/logo.ans" gives "art/logo.vl", while a .vl source is its own target.
    target_ = endsWithVl(file) ? file : (source.parent_path() / (source.stem().string() + ".vl")).string();
    std::error_code ec;
    if (!endsWithVl(file) && std::filesystem::exists(target_, ec)) {
        return refuse(failure, target_ + " exists already; serve it, or move it away to import " + file + " anew");
    }
    if (!std::filesystem::exists(file, ec)) {
        if (!endsWithVl(file)) return refuse(failure, file + ": no such file");
        // A new .vl document starts as the blank canvas of the protocol: 80 x 25.
        document = CollabDocument{};
        return true;
    }
    ConvertSettings settings;
    LoadedImage image;
    // The new text is built from the old failure before refuse() assigns to it, so passing the
    // same string twice works.
    if (!loadInput(file, settings, image, failure)) return refuse(failure, file + ": " + failure);
    document = documentOfImage(flattenLayers(image.layers, image.name), file);
    // Has to follow the line above, which replaces the whole document and would wipe the record's
    // fields.
    readRecord(file, document);
    return true;
}

// For "art/logo.vl" at 07:08:09 the name ends in "T070809.vl", without colons. Two calls within
// the same second give the same name.
std::string ServerDocument::datedName(std::time_t when) const {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H%M%S", &local);
    const std::filesystem::path target(target_);
    return (target.parent_path() / (target.stem().string() + " - " + stamp + ".vl")).string();
}

bool ServerDocument::save(const CollabDocument& document, bool datedCopy, std::time_t when, std::string& failure) {
    const std::vector<ImageLayer> layers{layerOf(imageOfDocument(document))};
    if (!writeVlFile(target_, layers, kContext, &failure)) return refuse(failure, target_ + ": " + failure);
    // The target is already written at this point, so a failure here still leaves the new state in
    // the main file.
    if (datedCopy && !writeVlFile(datedName(when), layers, kContext, &failure)) {
        return refuse(failure, datedName(when) + ": " + failure);
    }
    return true;
}
