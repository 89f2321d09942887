#include "app/core/PaintFiles.h"

#include "platform/foundation/KeyedArchive.h"

namespace paintfiles {

std::string strokesFileName(const std::string& frameID) { return "canvas-" + frameID + ".cnv"; }
std::string unpaintedFileName(const std::string& frameID) { return "canvas-" + frameID + ".jpg"; }
std::string layersFileName(const std::string& frameID) { return "canvas-" + frameID + ".layers"; }

std::string layerPictureFileName(const std::string& frameID, const std::string& layerID) {
    return "canvas-" + frameID + "-" + layerID + ".png";
}

std::string layerStrokesFileName(const std::string& frameID, const std::string& layerID) {
    return "canvas-" + frameID + "-" + layerID + ".cnv";
}

std::string damagedFileName(const std::string& fileName) { return fileName + ".damaged"; }
std::string unlistedLayersFileName(const std::string& frameID) { return layersFileName(frameID) + ".unlisted"; }

std::optional<std::set<std::string>> listedLayerIDs(const foundation::Bytes& data) {
    auto root = foundation::KeyedUnarchiver::unarchiveValue(data);
    if (!root || !root->isDictionary()) return std::nullopt;
    const foundation::Value& list = root->asDictionary().get(kLayersKey);
    if (!list.isArray()) return std::nullopt;
    std::set<std::string> ids;
    for (const foundation::Value& layer : list.asArray()) {
        auto id = layer.isDictionary() ? layer.asDictionary().get(kLayerIDKey).stringValue() : std::nullopt;
        if (!id) return std::nullopt;
        ids.insert(*id);
    }
    return ids;
}

}  // namespace paintfiles
