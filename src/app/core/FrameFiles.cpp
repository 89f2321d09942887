#include "app/core/FrameFiles.h"

#include "app/core/FrameMeta.h"
#include "app/core/KWImageProducer.h"
#include "app/core/PaintFiles.h"
#include "app/core/ProjectDataWrapper.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace framefiles {

namespace {

// How a kind of frame file is named: `before + frameID + after`, or for a
// layer's file `before + frameID + between + layerID + after`.
struct Pattern {
    Kind kind;
    std::string before, between, after;
};

// The patterns, taken from the functions that name the files, so that a
// name changed there is read here the same way.
const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> all = [] {
        // Characters no frame ID, layer ID or name of these files holds.
        const std::string id(1, '\x01'), layer(1, '\x02');
        const auto own = [&](Kind kind, const std::string& name) {
            const size_t at = name.find(id);
            return Pattern{kind, name.substr(0, at), {}, name.substr(at + id.size())};
        };
        const auto ofLayer = [&](const std::string& name) {
            const size_t at = name.find(id), layerAt = name.find(layer);
            return Pattern{Kind::Layer, name.substr(0, at), name.substr(at + id.size(), layerAt - at - id.size()),
                           name.substr(layerAt + layer.size())};
        };
        const std::string layers = paintfiles::layersFileName(id);
        return std::vector<Pattern>{own(Kind::Picture, KWImageProducer::frameFileName(id)),
                                    own(Kind::Picture, KWImageProducer::previewFileName(id)),
                                    own(Kind::Picture, KWImageProducer::thumbnailFileName(id)),
                                    own(Kind::OlderMetadata, FrameMeta::fileNameForFrameID(id)),
                                    own(Kind::Painting, paintfiles::strokesFileName(id)),
                                    own(Kind::Painting, paintfiles::damagedFileName(paintfiles::strokesFileName(id))),
                                    own(Kind::Painting, paintfiles::unpaintedFileName(id)),
                                    own(Kind::Painting, layers),
                                    own(Kind::Painting, paintfiles::damagedFileName(layers)),
                                    own(Kind::Painting, paintfiles::unlistedLayersFileName(id)),
                                    ofLayer(paintfiles::layerPictureFileName(id, layer)),
                                    ofLayer(paintfiles::layerStrokesFileName(id, layer))};
    }();
    return all;
}

}  // namespace

std::vector<Reading> readingsOf(std::string_view name) {
    std::vector<Reading> readings;
    for (const Pattern& pattern : patterns()) {
        if (name.size() <= pattern.before.size() + pattern.after.size() || !name.starts_with(pattern.before) ||
            !name.ends_with(pattern.after))
            continue;
        const std::string_view before = name.substr(0, pattern.before.size());
        const std::string_view middle = name.substr(before.size(), name.size() - before.size() - pattern.after.size());
        if (pattern.kind != Kind::Layer) {
            readings.push_back({pattern.kind, middle, {}, before, name.substr(before.size() + middle.size())});
            continue;
        }
        // Every place that leaves a frame ID and a layer ID, neither empty.
        for (size_t at = middle.find(pattern.between, 1);
             at != std::string_view::npos && at + pattern.between.size() < middle.size();
             at = middle.find(pattern.between, at + 1)) {
            readings.push_back({Kind::Layer, middle.substr(0, at), middle.substr(at + pattern.between.size()), before,
                                name.substr(before.size() + at)});
        }
    }
    return readings;
}

Claims::Claims(std::string folder) : folder_(std::move(folder)) {}

bool Claims::claims(const Reading& reading) {
    if (reading.kind != Kind::Layer) return true;
    auto found = lists_.find(reading.frameID);
    if (found == lists_.end()) found = lists_.emplace(std::string(reading.frameID), Lists{}).first;
    return names(found->second, reading.frameID, reading.layerID);
}

bool Claims::names(Lists& lists, std::string_view frameID, std::string_view layerID) {
    if (lists.unreadable || lists.named.contains(layerID)) return true;
    const std::string own = paintfiles::layersFileName(std::string(frameID));
    const std::array<std::string, 3> files{own, paintfiles::damagedFileName(own),
                                           paintfiles::unlistedLayersFileName(std::string(frameID))};
    // The painter writes the frame's own list whenever it can; the others
    // hold layers only after a list was damaged, and are read only for a
    // layer the own list does not name.
    while (lists.read < files.size()) {
        const auto data = foundation::readRegularFile(foundation::path::appending(folder_, files[lists.read++]),
                                                      projectkeys::kMaximumListBytes);
        if (!data && data.error().code == ENOENT) continue;
        const auto named = data ? paintfiles::listedLayerIDs(*data) : std::nullopt;
        if (!named) {
            lists.unreadable = true;
            return true;
        }
        lists.named.insert(named->begin(), named->end());
        if (lists.named.contains(layerID)) return true;
    }
    return false;
}

bool Claims::claimedByAny(const std::vector<Reading>& readings, const std::function<bool(std::string_view)>& exists) {
    return std::any_of(readings.begin(), readings.end(),
                       [&](const Reading& reading) { return exists(reading.frameID) && claims(reading); });
}

std::vector<std::string> unusedFilesOf(const std::string& folder, const std::vector<std::string>& names,
                                       const FrameIDs& frameIDs, const std::function<bool(std::string_view)>& inUse) {
    Claims claims(folder);
    std::vector<std::string> unused;
    for (const std::string& name : names) {
        const std::vector<Reading> readings = readingsOf(name);
        const bool ofThem = std::any_of(readings.begin(), readings.end(),
                                        [&](const Reading& reading) { return frameIDs.contains(reading.frameID); });
        if (ofThem && !claims.claimedByAny(readings, inUse)) unused.push_back(name);
    }
    return unused;
}

bool isUnused(Claims& claims, std::string_view name, const std::function<bool(std::string_view)>& inUse) {
    const std::vector<Reading> readings = readingsOf(name);
    if (readings.empty() || readings.front().kind == Kind::OlderMetadata) return false;
    return !claims.claimedByAny(readings, inUse);
}

std::map<std::string, std::vector<OwnFile>> ownFilesOf(const std::string& folder, const std::vector<std::string>& names,
                                                       const FrameIDs& frameIDs) {
    std::vector<std::vector<Reading>> readings;
    readings.reserve(names.size());
    FrameIDs frames = frameIDs;
    for (const std::string& name : names) {
        readings.push_back(readingsOf(name));
        for (const Reading& reading : readings.back())
            if (reading.kind == Kind::Picture && !frames.contains(reading.frameID)) frames.emplace(reading.frameID);
    }
    const auto isFrame = [&](std::string_view frameID) { return frames.contains(frameID); };
    Claims claims(folder);
    std::map<std::string, std::vector<OwnFile>> own;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::vector<Reading>& all = readings[i];
        std::vector<const Reading*> claimed;
        for (const Reading& reading : all)
            if (isFrame(reading.frameID) && claims.claims(reading)) claimed.push_back(&reading);
        // A name one frame claims alone is that frame's; one that more
        // claim is told to each frame asked about.
        for (const Reading* reading : claimed)
            if (frameIDs.contains(reading->frameID))
                own[std::string(reading->frameID)].push_back({names[i], reading->kind, std::string(reading->before),
                                                              std::string(reading->after), claimed.size() > 1});
    }
    return own;
}

}  // namespace framefiles
