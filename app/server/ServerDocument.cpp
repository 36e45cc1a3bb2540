#include "app/server/ServerDocument.h"

#include <filesystem>

#include "app/convert/Converter.h"
#include "app/document/VlFormat.h"
#include "engine/JLog.h"

namespace {

constexpr const char* kContext = "ServerDocument";

bool endsWithVl(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext.size() == 3 && (ext[1] == 'v' || ext[1] == 'V') && (ext[2] == 'l' || ext[2] == 'L');
}

bool refuse(std::string& failure, const std::string& why) {
    failure = why;
    if (JLog::instance() != nullptr) JLog::instance()->error(why, kContext);
    return false;
}

}  // namespace

bool ServerDocument::load(const std::string& file, CollabDocument& document, std::string& failure) {
    const std::filesystem::path source(file);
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
    if (!loadInput(file, settings, image, failure)) return refuse(failure, file + ": " + failure);
    document = documentOfImage(flattenLayers(image.layers, image.name), file);
    return true;
}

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
    if (datedCopy && !writeVlFile(datedName(when), layers, kContext, &failure)) {
        return refuse(failure, datedName(when) + ": " + failure);
    }
    return true;
}
