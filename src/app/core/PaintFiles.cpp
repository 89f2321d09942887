#include "app/core/PaintFiles.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeyedArchive.h"

#include <cctype>
#include <cmath>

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

bool isSafeLayerIdentifier(const std::string& identifier) {
    if (identifier.empty() || identifier.size() > 64) return false;
    for (char c : identifier)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

foundation::Error layerFileShapeError(const std::string& why) {
    return foundation::Error(foundation::kCocoaErrorDomain, foundation::kCoderReadCorruptError, why);
}

foundation::Status checkLayerShape(const foundation::Value& layer) {
    if (!layer.isDictionary()) return layerFileShapeError("A layer is not a dictionary.");
    const foundation::Dictionary& dictionary = layer.asDictionary();
    if (const auto& uuid = dictionary.get(kLayerIDKey);
        !uuid.isNull() && (!uuid.isString() || !isSafeLayerIdentifier(uuid.asString())))
        return layerFileShapeError("A layer's identifier cannot name a file.");
    if (const auto& name = dictionary.get(kLayerNameKey); !name.isNull()) {
        if (!name.isString()) return layerFileShapeError("A layer's name is not a string.");
        if (name.asString().size() > kMaximumLayerNameBytes) return layerFileShapeError("A layer's name is too long.");
    }
    if (const auto& enabled = dictionary.get(kLayerEnabledKey); !enabled.isNull() && !enabled.isNumber())
        return layerFileShapeError("A layer's visibility is not a number.");
    if (const auto& opacity = dictionary.get(kLayerOpacityKey);
        !opacity.isNull() && (!opacity.isNumber() || !std::isfinite(opacity.asDouble())))
        return layerFileShapeError("A layer's opacity is not a finite number.");
    if (const auto& type = dictionary.get(kLayerTypeKey); !type.isNull() && !(type.isInteger() || type.isBool()))
        return layerFileShapeError("A layer's type is not an integer.");
    return foundation::Status::success();
}

foundation::Result<LayerList> readLayerList(const foundation::Bytes& data) {
    auto root = foundation::KeyedUnarchiver::unarchiveValue(data);
    if (!root) return root.error();
    if (!root->isDictionary()) return layerFileShapeError("The layer information is not a dictionary.");
    LayerList list{root->asDictionary(), {}, {}, {}};
    const foundation::Value& layers = list.root.get(kLayersKey);
    if (!layers.isArray()) return layerFileShapeError("The layer information holds no list of layers.");
    list.layers = layers.asArray();
    if (list.layers.empty() || list.layers.size() > kMaximumLayers)
        return layerFileShapeError("The layer information holds no layers or too many.");
    std::set<std::string> seen;
    for (const foundation::Value& layer : list.layers) {
        // A layer read without its identifier would get a new one, and its
        // files would be lost to it.
        if (layer.isDictionary() && layer.asDictionary().get(kLayerIDKey).isNull())
            return layerFileShapeError("A layer has no identifier.");
        if (auto shape = checkLayerShape(layer); !shape) return shape.error();
        std::string id = layer.asDictionary().get(kLayerIDKey).asString();
        if (!seen.insert(id).second) return layerFileShapeError("Two layers share one identifier.");
        list.layerIDs.push_back(std::move(id));
    }
    if (const auto& active = list.root.get(kActiveLayerKey); !active.isNull()) {
        if (!active.isString() || !seen.contains(active.asString()))
            return layerFileShapeError("The active layer is not one of the layers.");
        list.activeID = active.asString();
    }
    return list;
}

foundation::Result<foundation::Bytes> readLayerListFile(const std::string& path) {
    return foundation::readRegularFile(path, kMaximumLayerListBytes);
}

std::optional<std::set<std::string>> listedLayerIDs(const foundation::Bytes& data) {
    const auto list = readLayerList(data);
    if (!list) return std::nullopt;
    return std::set<std::string>(list->layerIDs.begin(), list->layerIDs.end());
}

}  // namespace paintfiles
