#include "app/painter/PainterLayer.h"

#include "app/core/FileUtil.h"
#include "app/core/PaintFiles.h"
#include "platform/foundation/Localized.h"

#include <algorithm>

PainterLayer::PainterLayer() : name(foundation::localized("Layer")), UUID(FileUtil::createUUID()) {}

foundation::Dictionary PainterLayer::encode() const {
    return foundation::Dictionary{{paintfiles::kLayerIDKey, UUID},
                                  {paintfiles::kLayerNameKey, name},
                                  {paintfiles::kLayerEnabledKey, isEnabled},
                                  {paintfiles::kLayerOpacityKey, obacity},
                                  {paintfiles::kLayerTypeKey, foundation::Value::integer(type)}};
}

void PainterLayer::setType(int64_t value) {
    type = value;
    const bool editable = value != kTypeFixed;
    canEdit = editable;
    canDeleted = editable;
    canStored = editable;
}

foundation::Result<PainterLayerPtr> PainterLayer::initWithDict(const foundation::Value& value) {
    if (auto shape = paintfiles::checkLayerShape(value); !shape) return shape.error();
    const foundation::Dictionary dictionary = value.asDictionary();
    auto layer = std::make_shared<PainterLayer>();
    if (const auto& uuid = dictionary.get(paintfiles::kLayerIDKey); uuid.isString()) layer->UUID = uuid.asString();
    layer->name = dictionary.get(paintfiles::kLayerNameKey).stringValue().value_or(std::string());
    layer->isEnabled = dictionary.get(paintfiles::kLayerEnabledKey).asBool(false);
    layer->obacity =
        static_cast<float>(std::clamp(dictionary.get(paintfiles::kLayerOpacityKey).asDouble(0.0), 0.0, 1.0));
    layer->setType(dictionary.get(paintfiles::kLayerTypeKey).asInt(0));
    return layer;
}
