// Storing and restoring a frame's layer stack: the layer information file
// (a keyed archive of { "layers": [layer dictionaries], "active": UUID,
// "canvas": [width, height] of the canvas the strokes were drawn on,
// "erasedByMask": true when a mask rubbed out some of the painting,
// "pictureChange": a change of the frame's picture that the painting has yet
// to take in, "picture": the digest of the frame picture the stack was last
// flattened into, "strokesInLayers": true when every layer's strokes, the
// active one's too, are in its own stroke file }) and a picture and a
// stroke file per layer.
//
// A layer's strokes are what it holds; its picture is what they draw, kept
// so that an opening need not draw them again. A save writes the list
// first and then each layer's strokes before its picture, so a save cut
// short anywhere leaves every layer named and its newest strokes in its
// file, and each picture notes the strokes it was drawn from: one that
// notes others is drawn again from the strokes there are.

#include "app/core/FileUtil.h"
#include "app/core/PaintFiles.h"
#include "app/core/PictureReplacement.h"
#include "app/core/ProjectModel.h"
#include "app/core/StoredPicture.h"
#include "app/painter/PainterBrushSet.h"
#include "app/painter/PainterFrameSave.h"
#include "app/painter/PainterLayerManager.h"
#include "app/painter/PainterResources.h"
#include "app/painter/PaintingMapping.h"
#include "app/painter/PaintingView.h"
#include "app/painter/Stroke.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/PngCodec.h"
#include "platform/security/Digest.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/host/Device.h"

#include <set>
#include <utility>

namespace {

using paintfiles::kLayersKey;
constexpr const char* kActiveKey = paintfiles::kActiveLayerKey;
constexpr const char* kErasedByMaskKey = "erasedByMask";
constexpr const char* kPictureChangeKey = "pictureChange";
constexpr const char* kCanvasKey = "canvas";
constexpr const char* kFlattenedIntoKey = "picture";
constexpr const char* kStrokesInLayersKey = "strokesInLayers";
// The text chunk of a layer's picture that names the strokes it was drawn
// from, by their digest.
constexpr const char* kDrawnFromKeyword = "tollivar-strokes";
// What a recorded canvas may measure, in points: that of a window the
// painter draws in, from the phone's to the largest picture the program
// makes. A file that says more (or less) speaks of no canvas of ours: taken
// at its word, every save would carry the painting onto it, at the cost of
// its size in memory and time, or squeeze it into a few pixels.
constexpr graphics::Size kSmallestCanvas{568, 319.5}, kLargestCanvas{3840, 2160};

bool canBeCanvas(graphics::Size size) {
    return size.width >= kSmallestCanvas.width && size.width <= kLargestCanvas.width &&
           size.height >= kSmallestCanvas.height && size.height <= kLargestCanvas.height;
}

std::optional<graphics::Size> canvasFrom(const foundation::Value& value) {
    if (!value.isArray() || value.asArray().size() != 2) return std::nullopt;
    const foundation::Value &width = value.asArray().at(0), &height = value.asArray().at(1);
    if (!width.isNumber() || !height.isNumber()) return std::nullopt;
    const graphics::Size canvas{width.asDouble(), height.asDouble()};
    return canBeCanvas(canvas) ? std::optional(canvas) : std::nullopt;
}

// The bytes of the frame's list of layers; none when it is missing or
// cannot be read.
std::optional<foundation::Bytes> storedList(ProjectModel& project, const std::string& fileName) {
    auto data = painterfiles::readLayerListFile(project, fileName);
    return data ? std::move(*data) : std::nullopt;
}

// The layer information file's dictionary; none when it is missing or not
// a layer stack.
std::optional<foundation::Dictionary> storedRoot(ProjectModel& project, const std::string& frameID) {
    const auto data = storedList(project, PainterLayerManager::layersFileName(frameID));
    if (!data || !decodeLayerStack(*data).ok()) return std::nullopt;
    return foundation::KeyedUnarchiver::unarchiveValue(*data)->asDictionary();
}

// The same to note something in, or for a frame without one a stack of one
// layer that takes the frame's stroke file, as its painting opens without
// one; none for a damaged one, and an error for one that cannot be read:
// neither is written over. The painter keeps a damaged one aside when it
// opens and goes on over the frame's picture, which shows what it noted.
foundation::Result<std::optional<foundation::Dictionary>> notableRoot(ProjectModel& project,
                                                                      const std::string& frameID) {
    if (auto root = storedRoot(project, frameID)) return root;
    auto read = painterfiles::readLayerListFile(project, PainterLayerManager::layersFileName(frameID));
    if (!read) return read.error();
    if (*read) return std::optional<foundation::Dictionary>();
    const PainterLayer layer;
    return std::optional<foundation::Dictionary>(
        foundation::Dictionary{{kLayersKey, foundation::Array{layer.encode()}}, {kActiveKey, layer.UUID}});
}

foundation::Status writeRoot(ProjectModel& project, const std::string& frameID, const foundation::Dictionary& root) {
    auto archive = foundation::KeyedArchiver::archivedData(foundation::Value(root));
    if (!archive) return archive.error();
    return project.updateRegularFileWithContents(*archive, PainterLayerManager::layersFileName(frameID));
}

// A stroke file's bytes (none when it is missing); none at all when it is
// there but cannot be read or does not decode. An empty one holds no
// strokes.
std::optional<std::optional<foundation::Bytes>> readableStrokes(ProjectModel& project, const std::string& fileName) {
    auto strokes = painterfiles::readPainterFile(project, fileName);
    if (!strokes || (*strokes && !(*strokes)->empty() && !decodeStrokeBuffer(**strokes))) return std::nullopt;
    return std::move(*strokes);
}

std::string strokesDigest(const std::optional<foundation::Bytes>& strokes) {
    static const foundation::Bytes none;
    const foundation::Bytes& bytes = strokes ? *strokes : none;
    return security::hexString(security::sha1(bytes.data(), bytes.size()));
}

// A layer's picture as stored: a PNG noting the strokes it was drawn from
// (none: no strokes).
foundation::Result<foundation::Bytes> layerPictureData(const graphics::Image& picture,
                                                       const std::optional<foundation::Bytes>& strokes) {
    auto png = picture.pngData();
    if (!png) return png.error();
    return graphics::png::withText(*png, kDrawnFromKeyword, strokesDigest(strokes));
}

// Whether a layer's stored picture shows its strokes as stored: it notes
// them, or notes none (as pictures of earlier versions, taken as drawn from
// what is there).
bool pictureDrawnFrom(const foundation::Bytes& png, const std::optional<foundation::Bytes>& strokes) {
    const auto noted = graphics::png::textOf(png.data(), png.size(), kDrawnFromKeyword);
    return !noted || *noted == strokesDigest(strokes);
}

// A layer's strokes drawn again on a canvas of that size, as the painter
// draws its active layer; none when they do not decode.
std::optional<graphics::Image> replayedStrokes(const foundation::Bytes& strokes, graphics::Size canvas) {
    auto view = PaintingView::create(graphics::Rect{0, 0, canvas.width, canvas.height});
    if (!view) return std::nullopt;
    // Each stroke records its colour and size; the brushes give their tips.
    (*view)->brushes = painterbrushes::makeBrushes(
        painterbrushes::defaultPaletteColors(), painterbrushes::kDefaultColorToolList,
        painterresources::image(painterresources::kPenTip), painterresources::image(painterresources::kBrushTip));
    (*view)->layoutIfNeeded();
    if (!(*view)->loadBufferData(strokes)) return std::nullopt;
    return (*view)->createImage();
}

// A layer's picture is one of the canvas it was drawn on, a pixel for each
// point: never larger than the largest canvas, either way round. One whose
// headers say more is none of ours, and its pixels are not decoded: it is
// taken as damaged, as a picture that does not decode is, so that the layer
// keeps its files as they are and the user is told. Scaled down, it would
// be written over smaller by the next save.
foundation::Result<graphics::Image> decodeLayerPicture(const foundation::Bytes& data) {
    const auto stored = graphics::Image::storedPixelSize(data);
    if (!stored) return stored.error();
    if (std::max(stored->width, stored->height) > kLargestCanvas.width ||
        std::min(stored->width, stored->height) > kLargestCanvas.height)
        return foundation::Error(graphics::kImageErrorDomain, graphics::kImageErrorCorruptData,
                                 "The layer's picture is larger than any canvas.");
    auto decoded = graphics::Image::decode(data);
    if (decoded && decoded->isNull())
        return foundation::Error(graphics::kImageErrorDomain, graphics::kImageErrorEmptyImage,
                                 "The layer's picture has no pixels.");
    return decoded;
}

// A layer's stored files: its picture, decoded, and its strokes, each none
// when missing; none at all when one is there but cannot be read or does
// not decode.
struct LayerFiles {
    std::optional<graphics::Image> picture;
    std::optional<foundation::Bytes> strokes;
    // The picture shows the strokes (pictureDrawnFrom); false too when
    // strokes landed and their picture not yet.
    bool pictureCurrent = true;
};

std::optional<LayerFiles> readableLayerFiles(ProjectModel& project, const std::string& frameID,
                                             const std::string& layerID) {
    const auto png =
        painterfiles::readPainterFile(project, PainterLayerManager::layerPictureFileName(frameID, layerID));
    auto strokes = readableStrokes(project, PainterLayerManager::layerStrokesFileName(frameID, layerID));
    if (!png || !strokes) return std::nullopt;
    LayerFiles files{std::nullopt, std::move(*strokes)};
    files.pictureCurrent = !files.strokes || files.strokes->empty();
    if (*png) {
        auto decoded = decodeLayerPicture(**png);
        if (!decoded) return std::nullopt;
        files.picture = std::move(*decoded);
        files.pictureCurrent = pictureDrawnFrom(**png, files.strokes);
    }
    return files;
}

// Writes a layer's files carried by `mapping` under `layerID`; returns the
// carried strokes, none when it has none.
foundation::Result<std::optional<foundation::Bytes>> writeCarriedLayerFiles(
    ProjectModel& project, const std::string& frameID, const std::string& layerID,
    const std::optional<foundation::Bytes>& strokes, const std::optional<graphics::Image>& picture,
    const PaintingMapping& mapping) {
    std::optional<foundation::Bytes> carriedStrokes;
    if (strokes && !strokes->empty()) {
        auto carried = mappedStrokes(*strokes, mapping);
        if (!carried) return carried.error();
        if (auto written = project.updateRegularFileWithContents(
                *carried, PainterLayerManager::layerStrokesFileName(frameID, layerID));
            !written)
            return written.error();
        carriedStrokes = std::move(*carried);
    }
    if (picture) {
        auto png = layerPictureData(mappedLayerPicture(*picture, mapping), carriedStrokes);
        if (!png) return png.error();
        if (auto written = project.updateRegularFileWithContents(
                *png, PainterLayerManager::layerPictureFileName(frameID, layerID));
            !written)
            return written.error();
    }
    return carriedStrokes;
}

// Where a list of layers that no save may write over is kept as it is: a
// damaged list of the frame, kept by the painter's opening, or one a save
// finds in its way. Every sweep reads it with the frame's other lists.
std::string keptListFileName(const std::string& frameID) {
    return paintfiles::damagedFileName(PainterLayerManager::layersFileName(frameID));
}

// Whether a damaged list of the frame can be kept aside: nothing is kept
// there yet, or the same bytes are.
bool canKeepAside(ProjectModel& project, const std::string& frameID, const foundation::Bytes& list) {
    const auto kept = painterfiles::readLayerListFile(project, keptListFileName(frameID));
    return kept && (!*kept || **kept == list);
}

// Before a save writes the list of layers `fileName`: the one there may go
// when it names only layers the painter read from it (`read`), or is kept
// aside byte for byte. Any other (that cannot be read or decoded, or that
// names layers the painter never held) may hold the only record of layers
// whose files no one else names: it is renamed aside as it is (a FIFO is
// not opened for it), never over another. Fails, with nothing written, when
// it cannot be.
foundation::Status keepListInTheWay(ProjectModel& project, const std::string& frameID, const std::string& fileName,
                                    const std::set<std::string>& read) {
    const auto data = painterfiles::readLayerListFile(project, fileName);
    if (data && !*data) return foundation::Status::success();
    if (data) {
        const auto stack = decodeLayerStack(**data);
        const auto wasRead = [&](const PainterLayerPtr& layer) { return read.contains(layer->UUID); };
        if (stack && std::all_of(stack->layers.begin(), stack->layers.end(), wasRead))
            return foundation::Status::success();
        const auto kept = painterfiles::readLayerListFile(project, keptListFileName(frameID));
        if (kept && *kept && **kept == **data) return foundation::Status::success();
    }
    const auto from = project.pathForFile(fileName), to = project.pathForFile(keptListFileName(frameID));
    if (!from || !to) return foundation::Error(foundation::kPOSIXErrorDomain, ENOENT, "The project has no folder.");
    return foundation::FileManager::defaultManager().moveItem(*from, *to);
}

foundation::Value canvasValue(graphics::Size canvas) {
    return foundation::Array{foundation::Value(canvas.width), foundation::Value(canvas.height)};
}

// The canvas of this window, on which a stack that records none opens.
graphics::Size windowCanvas() { return paintingCanvasSize(ui::Device::current().screenBounds().size); }

}  // namespace

foundation::Result<StoredLayerStack> decodeLayerStack(const foundation::Bytes& data) {
    auto list = paintfiles::readLayerList(data);
    if (!list) return list.error();
    StoredLayerStack stack;
    for (const foundation::Value& entry : list->layers) {
        auto layer = PainterLayer::initWithDict(entry);
        if (!layer) return layer.error();
        stack.layers.push_back(*layer);
    }
    stack.activeID = list->activeID;
    stack.canvas = canvasFrom(list->root.get(kCanvasKey));
    stack.strokesInLayers = list->root.get(kStrokesInLayersKey).asBool();
    return stack;
}

foundation::Status PainterLayerManager::saveLayerFiles(const std::string& frameID,
                                                       const std::optional<std::string>& flattenedInto) {
    if (!project_) return foundation::Error(foundation::kPOSIXErrorDomain, EINVAL, "There is no project.");
    // While the information file cannot be read, the stack is listed aside,
    // so that no sweep takes what is written for leftovers once the file
    // reads again (the files of layers deleted meanwhile cannot be told
    // apart: they stay). A list in the way is kept before any layer file is
    // written, so that none is written that no list names.
    const std::string listFile =
        layerListUnreadable_ ? paintfiles::unlistedLayersFileName(frameID) : layersFileName(frameID);
    if (auto kept = keepListInTheWay(*project_, frameID, listFile, storedLayerIDs_); !kept) return kept;
    const graphics::Size canvas = storedCanvas();
    // A stored stack moves to another canvas only whole: its files would
    // otherwise lie on two canvases while the save is under way, and a stop
    // then would leave some where the list does not say. So it is saved on
    // the canvas it was read from first, and then copied onto this one.
    // Layers listed aside stay there, as none of their files is removed.
    if (!drawnCanvas_ || *drawnCanvas_ == canvas || storedLayerIDs_.empty())
        return writeStack(frameID, listFile, canvas, flattenedInto);
    if (auto saved = writeStack(frameID, listFile, *drawnCanvas_, flattenedInto); !saved || layerListUnreadable_)
        return saved;
    return copyStackOnto(frameID, listFile, canvas, flattenedInto);
}

foundation::Status PainterLayerManager::writeLayerFiles(const std::string& frameID, const PainterLayerPtr& layer,
                                                        const std::optional<PaintingMapping>& mapping) {
    // A layer without strokes has no stroke file, so every stroke file
    // decodes. Its picture notes the strokes written, or none when they
    // cannot be read and are left as they are.
    std::optional<foundation::Bytes> strokes;
    if (layer->bufferData && !layer->bufferData->empty())
        strokes = mapping ? mappedStrokesOrAsIs(*layer->bufferData, *mapping) : *layer->bufferData;
    const std::string strokesFile = layerStrokesFileName(frameID, layer->UUID);
    if (!layer->unreadableStrokes) {
        auto written = strokes ? project_->updateRegularFileWithContents(*strokes, strokesFile)
                               : project_->removeRegularFileWithPreferredFilename(strokesFile);
        if (!written) return written;
    }
    const auto picture = layer->unreadablePicture ? std::nullopt : pictureOf(layer);
    if (picture && !picture->isNull()) {
        const graphics::Image shown = mapping ? mappedLayerPicture(*picture, *mapping) : *picture;
        auto png = layer->unreadableStrokes ? shown.pngData() : layerPictureData(shown, strokes);
        if (!png) return foundation::Status(png.error());
        return project_->updateRegularFileWithContents(*png, layerPictureFileName(frameID, layer->UUID));
    }
    if (layer->unreadablePicture) return foundation::Status::success();
    return project_->removeRegularFileWithPreferredFilename(layerPictureFileName(frameID, layer->UUID));
}

foundation::Status PainterLayerManager::writeList(const std::string& listFile, graphics::Size canvas,
                                                  const std::optional<std::string>& flattenedInto) {
    foundation::Array list;
    for (const PainterLayerPtr& layer : layers_) list.push_back(layer->encode());
    foundation::Dictionary root{{kLayersKey, list}, {kActiveKey, currentLayer_->UUID}, {kStrokesInLayersKey, true}};
    if (canBeCanvas(canvas)) root.set(kCanvasKey, canvasValue(canvas));
    if (flattenedInto) root.set(kFlattenedIntoKey, *flattenedInto);
    auto archive = foundation::KeyedArchiver::archivedData(foundation::Value(root));
    if (!archive) return archive.error();
    if (auto written = project_->updateRegularFileWithContents(*archive, listFile); !written) return written;
    storedLayerIDs_.clear();
    for (const PainterLayerPtr& layer : layers_) storedLayerIDs_.insert(layer->UUID);
    drawnCanvas_ = canBeCanvas(canvas) ? std::optional(canvas) : std::nullopt;
    return foundation::Status::success();
}

foundation::Status PainterLayerManager::writeStack(const std::string& frameID, const std::string& listFile,
                                                   graphics::Size canvas,
                                                   const std::optional<std::string>& flattenedInto) {
    const std::optional<PaintingMapping> mapping = toCanvas(canvas);
    // The list first: from then on the stack is named as it is saved, new
    // layers too, and each layer's strokes as they land are the newest it
    // has. The active layer's go first of all, as what was just drawn.
    const std::set<std::string> before = storedLayerIDs_;
    if (auto written = writeList(listFile, canvas, flattenedInto); !written) return written;
    if (getActiveLayerIndex())
        if (auto written = writeLayerFiles(frameID, currentLayer_, mapping); !written) return written;
    for (const PainterLayerPtr& layer : layers_)
        if (layer != currentLayer_)
            if (auto written = writeLayerFiles(frameID, layer, mapping); !written) return written;
    if (layerListUnreadable_) return foundation::Status::success();
    // Files of layers deleted since the stack was read go only once the new
    // information file no longer lists them; those that could not be read
    // stay. A stack that was not read (damaged) names none: its files stay.
    for (const std::string& id : before) {
        const auto withID = [&](const auto& l) { return l->UUID == id; };
        if (std::any_of(layers_.begin(), layers_.end(), withID)) continue;
        const auto kept = std::find_if(removedUnreadable_.begin(), removedUnreadable_.end(), withID);
        const bool keepPicture = kept != removedUnreadable_.end() && (*kept)->unreadablePicture;
        const bool keepStrokes = kept != removedUnreadable_.end() && (*kept)->unreadableStrokes;
        if (!keepPicture) (void)project_->removeRegularFileWithPreferredFilename(layerPictureFileName(frameID, id));
        if (!keepStrokes) (void)project_->removeRegularFileWithPreferredFilename(layerStrokesFileName(frameID, id));
    }
    return foundation::Status::success();
}

foundation::Status PainterLayerManager::copyStackOnto(const std::string& frameID, const std::string& listFile,
                                                      graphics::Size canvas,
                                                      const std::optional<std::string>& flattenedInto) {
    // Under new identifiers, which the list names only once all are
    // written: until then the stack stays whole where it was.
    std::vector<std::string> left;
    for (const PainterLayerPtr& layer : layers_) {
        left.push_back(layer->UUID);
        layer->UUID = FileUtil::createUUID();
        if (auto written = writeLayerFiles(frameID, layer, std::nullopt); !written) return written;
    }
    if (auto written = writeList(listFile, canvas, flattenedInto); !written) return written;
    for (const std::string& id : left)
        for (const std::string& name : {layerPictureFileName(frameID, id), layerStrokesFileName(frameID, id)})
            (void)project_->removeRegularFileWithPreferredFilename(name);
    return foundation::Status::success();
}

std::vector<std::string> PainterLayerManager::unreadableParts() const {
    std::vector<std::string> parts;
    if (layerListUnreadable_) parts.push_back(painterfiles::layerListPart());
    if (frameStrokesUnreadable_) parts.push_back(painterfiles::frameStrokesPart());
    for (const PainterLayerPtr& layer : layers_)
        if (layer->unreadablePicture || layer->unreadableStrokes) parts.push_back(painterfiles::layerPart(layer->name));
    return parts;
}

foundation::Result<bool> PainterLayerManager::restoreLayerFiles(const std::string& frameID,
                                                                const std::optional<foundation::Bytes>& activeStrokes) {
    if (!project_) return false;
    auto data = painterfiles::readLayerListFile(*project_, layersFileName(frameID));
    // The painting then opens without its stack, and no save writes over
    // it: saves go on with the layers they keep aside. So it does for a
    // damaged stack that cannot be kept aside, as another list is kept
    // there: that one may hold the only record of some layers.
    if (!data || (*data && !decodeLayerStack(**data) && !canKeepAside(*project_, frameID, **data))) {
        layerListUnreadable_ = true;
        data = painterfiles::readLayerListFile(*project_, paintfiles::unlistedLayersFileName(frameID));
        if (!data || !*data || !decodeLayerStack(**data)) return false;
    }
    if (!*data) return false;
    auto stack = decodeLayerStack(**data);
    if (!stack) return stack.error();
    storedLayerIDs_.clear();
    for (const PainterLayerPtr& layer : stack->layers) storedLayerIDs_.insert(layer->UUID);
    // Everything is read and decoded before the stack on screen changes.
    std::vector<graphics::Image> pictures;
    PainterLayerPtr active = stack->layers.front();
    bool activeStrokesStored = false;
    const graphics::Size storedOn = stack->canvas.value_or(windowCanvas());
    for (const PainterLayerPtr& layer : stack->layers) {
        const bool isActive = stack->activeID ? layer->UUID == *stack->activeID : layer == stack->layers.front();
        if (isActive) active = layer;
        auto strokes = painterfiles::readPainterFile(*project_, layerStrokesFileName(frameID, layer->UUID));
        layer->unreadableStrokes = !strokes;
        if (isActive) activeStrokesStored = strokes && *strokes;
        if (strokes && *strokes && !(*strokes)->empty()) layer->bufferData = **strokes;
        graphics::Image picture;
        auto png = painterfiles::readPainterFile(*project_, layerPictureFileName(frameID, layer->UUID));
        if (png && *png) {
            auto decoded = decodeLayerPicture(**png);
            if (decoded) picture = *decoded;
        }
        layer->unreadablePicture = !png || (*png && picture.isNull());
        // A picture left behind its strokes by a save cut short (or not yet
        // written) shows them drawn again.
        const bool behindStrokes = picture.isNull() ? layer->bufferData && !layer->unreadablePicture
                                                    : strokes && !pictureDrawnFrom(**png, *strokes);
        if (!isActive && behindStrokes)
            picture = layer->bufferData ? replayedStrokes(*layer->bufferData, storedOn).value_or(graphics::Image())
                                        : graphics::Image();
        pictures.push_back(picture);
    }
    // Without its own stroke file, the active layer of a list that leaves
    // its strokes to the frame's stroke file takes them from there.
    if (!activeStrokesStored && !stack->strokesInLayers && !active->unreadableStrokes && !layerListUnreadable_ &&
        activeStrokes && !activeStrokes->empty())
        active->bufferData = activeStrokes;
    // Drawn in a window of another size: carried onto this canvas.
    drawnCanvas_ = stack->canvas;
    if (const auto mapping = fromCanvas(drawnCanvas_)) {
        for (size_t i = 0; i < stack->layers.size(); ++i) {
            const PainterLayerPtr& layer = stack->layers[i];
            if (layer->bufferData) layer->bufferData = mappedStrokesOrAsIs(*layer->bufferData, *mapping);
            if (!pictures[i].isNull()) pictures[i] = mappedLayerPicture(pictures[i], *mapping);
        }
    }
    if (paintingCanvas_) paintingCanvas_->erase();
    // Strokes that do not decode leave the layer empty, their file kept.
    if (paintingCanvas_ && active->bufferData && !paintingCanvas_->loadBufferData(*active->bufferData))
        active->unreadableStrokes = true;
    for (const PainterLayerPtr& layer : layers_)
        if (layer->viewImage) layer->viewImage->removeFromSuperview();
    layers_ = stack->layers;
    currentLayer_ = active;
    for (size_t i = 0; i < layers_.size(); ++i) {
        const PainterLayerPtr& layer = layers_[i];
        if (layer == active || pictures[i].isNull()) continue;
        auto view = std::make_shared<ui::ImageView>(pictures[i]);
        view->setFrame(graphics::Rect{0, 0, pictures[i].size().width, pictures[i].size().height});
        view->setAlpha(layer->obacity);
        view->setHidden(!layer->isEnabled);
        if (viewCanvas_) viewCanvas_->addSubview(view);
        layer->viewImage = view;
    }
    showAsActive(active);
    orderAllSubviews();
    return true;
}

std::optional<graphics::Size> PainterLayerManager::drawnCanvas(const std::string& frameID, ProjectModel& project) {
    const auto data = storedList(project, layersFileName(frameID));
    const auto stack = data ? decodeLayerStack(*data) : foundation::Result<StoredLayerStack>(foundation::Error());
    return stack ? stack->canvas : std::nullopt;
}


std::optional<graphics::Image> PainterLayerManager::flattenStoredPainting(const std::string& frameID,
                                                                          ProjectModel& project) {
    const auto list = painterfiles::readLayerListFile(project, layersFileName(frameID));
    if (!list) return std::nullopt;
    // Without a list the frame's strokes are those of one layer, as the
    // painter opens them.
    StoredLayerStack stack{{std::make_shared<PainterLayer>()}, std::nullopt, std::nullopt};
    if (*list) {
        auto decoded = decodeLayerStack(**list);
        if (!decoded) return std::nullopt;
        stack = std::move(*decoded);
    }
    const auto unpainted = painterfiles::readPainterFile(project, painterfiles::unpaintedFileName(frameID));
    const auto frameStrokes = readableStrokes(project, painterfiles::strokesFileName(frameID));
    if (!unpainted || !*unpainted || !frameStrokes) return std::nullopt;
    // At the frame's size, as the painter opens it.
    const graphics::Size size = painterfiles::paintedPictureSize(project, frameID);
    auto background = size.width > 0 ? storedpicture::decodeFilling(**unpainted, size) : storedpicture::decode(**unpainted);
    if (!background || background->isNull()) return std::nullopt;
    const graphics::Size canvas = stack.canvas.value_or(windowCanvas());
    const graphics::Rect placement = CanvasPlacement{uprightPixelSize(*background), canvas}.canvasOnPicture();
    PainterLayerPtr active = stack.layers.front();
    for (const PainterLayerPtr& layer : stack.layers)
        if (layer->UUID == stack.activeID) active = layer;
    // A layer at a time, its picture let go once drawn.
    LayerFlattening flattening(*background, {});
    for (auto layer = stack.layers.rbegin(); layer != stack.layers.rend(); ++layer) {
        auto files = readableLayerFiles(project, frameID, (*layer)->UUID);
        if (!files) return std::nullopt;
        if (!(*layer)->isEnabled) continue;
        // The painter draws the active layer from its strokes: its own, else
        // (for a list that leaves them there) the frame's; and every other
        // from its picture, unless that was left behind its strokes.
        const bool fromStrokes = *layer == active || !files->pictureCurrent;
        if (fromStrokes) {
            files->picture.reset();
            const auto& strokes =
                *layer == active && !files->strokes && !stack.strokesInLayers ? *frameStrokes : files->strokes;
            if (strokes && !strokes->empty() && !(files->picture = replayedStrokes(*strokes, canvas)))
                return std::nullopt;
        }
        if (files->picture) flattening.draw({std::move(*files->picture), (*layer)->obacity, placement});
    }
    return std::move(flattening).picture();
}

foundation::Status PainterLayerManager::takeInUnlistedLayers(const std::string& frameID, ProjectModel& project) {
    // A list kept aside before a save listed its layers anew is the older.
    for (const std::string& asideFile : {keptListFileName(frameID), paintfiles::unlistedLayersFileName(frameID)})
        if (auto taken = takeInLayersAside(frameID, asideFile, project); !taken) return taken;
    return foundation::Status::success();
}

foundation::Status PainterLayerManager::takeInLayersAside(const std::string& frameID, const std::string& asideFile,
                                                          ProjectModel& project) {
    const auto asideData = painterfiles::readLayerListFile(project, asideFile);
    if (!asideData || !*asideData) return foundation::Status::success();
    const auto listData = painterfiles::readLayerListFile(project, layersFileName(frameID));
    if (!listData || !*listData) return foundation::Status::success();
    auto aside = decodeLayerStack(**asideData);
    const auto stack = decodeLayerStack(**listData);
    if (!aside || !stack) return foundation::Status::success();
    foundation::Dictionary asideRoot = foundation::KeyedUnarchiver::unarchiveValue(**asideData)->asDictionary();
    // Its layer list names the active layer.
    asideRoot.remove(kActiveKey);
    const auto writeAside = [&](const foundation::Array& layers) {
        asideRoot.set(kLayersKey, layers);
        auto archive = foundation::KeyedArchiver::archivedData(foundation::Value(asideRoot));
        if (!archive) return foundation::Status(archive.error());
        return project.updateRegularFileWithContents(*archive, asideFile);
    };
    // Drawn in a window of another size than the listed layers: the layers
    // aside are carried onto their canvas first, whole, into the files of
    // new identifiers, which the file aside names only once all are
    // written; until then carrying starts again from the same files.
    if (const graphics::Size from = aside->canvas.value_or(windowCanvas()), to = stack->canvas.value_or(windowCanvas());
        from != to) {
        const auto mapping =
            PaintingMapping::betweenCanvases(from, to, painterfiles::paintedPictureSize(project, frameID));
        foundation::Array carried;
        std::vector<std::string> carriedAway;
        for (const PainterLayerPtr& layer : aside->layers) {
            auto files = readableLayerFiles(project, frameID, layer->UUID);
            if (!files) return foundation::Status::success();
            carriedAway.push_back(layerPictureFileName(frameID, layer->UUID));
            carriedAway.push_back(layerStrokesFileName(frameID, layer->UUID));
            layer->UUID = FileUtil::createUUID();
            if (auto written =
                    writeCarriedLayerFiles(project, frameID, layer->UUID, files->strokes, files->picture, mapping);
                !written)
                return written.error();
            carried.push_back(layer->encode());
        }
        if (stack->canvas)
            asideRoot.set(kCanvasKey, canvasValue(to));
        else
            asideRoot.remove(kCanvasKey);
        if (auto written = writeAside(carried); !written) return written;
        for (const std::string& name : carriedAway) (void)project.removeRegularFileWithPreferredFilename(name);
    }
    std::set<std::string> listed;
    for (const PainterLayerPtr& layer : stack->layers) listed.insert(layer->UUID);
    foundation::Array taken, left;
    for (const PainterLayerPtr& layer : aside->layers) {
        // Taken in already by a take that stopped before the file aside went.
        if (listed.contains(layer->UUID)) continue;
        (stack->layers.size() + taken.size() < kMaximumLayers ? taken : left).push_back(layer->encode());
    }
    if (!taken.empty()) {
        if (auto noted = picturereplacement::addToNote(project, painterfiles::kPicturesBehindFileName, frameID); !noted)
            return noted;
        foundation::Dictionary root = foundation::KeyedUnarchiver::unarchiveValue(**listData)->asDictionary();
        for (const foundation::Value& layer : root.get(kLayersKey).asArray()) taken.push_back(layer);
        root.set(kLayersKey, taken);
        root.remove(kFlattenedIntoKey);
        if (auto written = writeRoot(project, frameID, root); !written) return written;
    } else if (!left.empty()) {
        return foundation::Status::success();
    }
    return left.empty() ? project.removeRegularFileWithPreferredFilename(asideFile) : writeAside(left);
}

foundation::Status PainterLayerManager::duplicateFrameID(const std::string& sourceID, const std::string& targetID,
                                                         ProjectModel& project) {
    const auto read = painterfiles::readLayerListFile(project, layersFileName(sourceID));
    if (!read) return read.error();
    if (!*read) return foundation::Status::success();
    const foundation::Bytes& data = **read;
    auto root = foundation::KeyedUnarchiver::unarchiveValue(data);
    if (!root) return root.error();
    auto stack = decodeLayerStack(data);
    if (!stack) return stack.error();
    foundation::Array list;
    std::optional<std::string> active;
    for (const PainterLayerPtr& layer : stack->layers) {
        const std::string oldID = layer->UUID;
        layer->UUID = FileUtil::createUUID();
        if (stack->activeID == oldID) active = layer->UUID;
        // A file that is missing or whose target is taken is skipped.
        (void)project.cloneFileWithPreferredFilename(layerPictureFileName(sourceID, oldID),
                                                     layerPictureFileName(targetID, layer->UUID));
        (void)project.cloneFileWithPreferredFilename(layerStrokesFileName(sourceID, oldID),
                                                     layerStrokesFileName(targetID, layer->UUID));
        list.push_back(layer->encode());
    }
    // The rest of the file (whether a mask erased some of the painting)
    // goes with the copy as it is.
    foundation::Dictionary copy = root->isDictionary() ? root->asDictionary() : foundation::Dictionary{};
    copy.set(kLayersKey, list);
    if (active) copy.set(kActiveKey, *active);
    auto archive = foundation::KeyedArchiver::archivedData(foundation::Value(copy));
    if (!archive) return archive.error();
    return project.updateRegularFileWithContents(*archive, layersFileName(targetID));
}

foundation::Status PainterLayerManager::markPaintingErasedByMask(const std::string& frameID, ProjectModel& project) {
    auto root = notableRoot(project, frameID);
    if (!root) return root.error();
    if (!*root || (*root)->get(kErasedByMaskKey).asBool()) return foundation::Status::success();
    (*root)->set(kErasedByMaskKey, true);
    return writeRoot(project, frameID, **root);
}

bool PainterLayerManager::paintingErasedByMask(const std::string& frameID, ProjectModel& project) {
    const auto root = storedRoot(project, frameID);
    return root && root->get(kErasedByMaskKey).asBool();
}

foundation::Result<bool> PainterLayerManager::notePictureChange(const std::string& frameID, ProjectModel& project,
                                                                const foundation::Dictionary& note) {
    auto root = notableRoot(project, frameID);
    if (!root) return root.error();
    if (!*root) return false;
    (*root)->set(kPictureChangeKey, note);
    if (auto written = writeRoot(project, frameID, **root); !written) return written.error();
    return true;
}

std::optional<foundation::Dictionary> PainterLayerManager::pictureChangeNote(const std::string& frameID,
                                                                             ProjectModel& project) {
    const auto root = storedRoot(project, frameID);
    const foundation::Value note = root ? root->get(kPictureChangeKey) : foundation::Value();
    if (!note.isDictionary()) return std::nullopt;
    return note.asDictionary();
}

foundation::Status PainterLayerManager::dropPictureChangeNote(const std::string& frameID, ProjectModel& project) {
    auto root = storedRoot(project, frameID);
    if (!root || root->get(kPictureChangeKey).isNull()) return foundation::Status::success();
    root->remove(kPictureChangeKey);
    return writeRoot(project, frameID, *root);
}

foundation::Result<std::vector<std::string>> PainterLayerManager::carryPictureIntoLayers(
    const std::string& frameID, ProjectModel& project, const std::optional<PaintingMapping>& mapping) {
    const std::string strokesFile = painterfiles::strokesFileName(frameID);
    const auto data = storedList(project, layersFileName(frameID));
    auto stack = data ? decodeLayerStack(*data) : foundation::Result<StoredLayerStack>(foundation::Error());
    // Only a stack that decodes holds a note of the change; one that no
    // longer does is left for the painter to keep aside and report.
    if (!stack) return std::vector<std::string>{painterfiles::layerListPart()};
    const auto shown = [](const PainterLayerPtr& layer) { return layer->isEnabled && layer->obacity > 0; };
    PainterLayerPtr active = stack->layers.front();
    for (const PainterLayerPtr& layer : stack->layers)
        if (layer->UUID == stack->activeID) active = layer;
    std::vector<std::string> left;
    // The frame's stroke file stands in for the active layer's own when that
    // is missing: emptied before the shown active layer's own file goes. One
    // that cannot be read or decoded stays, and the painter reports it.
    const auto frameStrokes = readableStrokes(project, strokesFile);
    if (!frameStrokes) left.push_back(painterfiles::frameStrokesPart());
    if (frameStrokes && shown(active))
        if (auto written = project.updateRegularFileWithContents({}, strokesFile); !written) return written.error();
    std::vector<std::string> carriedAway;
    std::optional<foundation::Bytes> activeStrokes;
    foundation::Array list;
    for (const PainterLayerPtr& layer : stack->layers) {
        // A layer with a file that is there but cannot be read or decoded
        // stays as it is, under its identifier: what that file holds is
        // neither in the picture nor carried, and removing it or the rest of
        // the layer would decide for the user.
        auto files = readableLayerFiles(project, frameID, layer->UUID);
        const bool needsFrameStrokes =
            files && !files->strokes && layer == active && !stack->strokesInLayers && !shown(layer) && mapping;
        if (!files || (needsFrameStrokes && !frameStrokes)) {
            if (!files) left.push_back(painterfiles::layerPart(layer->name));
            list.push_back(layer->encode());
            continue;
        }
        if (shown(layer)) {
            for (const std::string& name :
                 {layerPictureFileName(frameID, layer->UUID), layerStrokesFileName(frameID, layer->UUID)})
                if (auto removed = project.removeRegularFileWithPreferredFilename(name); !removed)
                    return removed.error();
        } else if (mapping) {
            // Carried into the files of a new identifier, which the stack
            // names only once all are written: until then the layer is as it
            // was, and carrying again starts from the same files.
            const std::string from = layer->UUID;
            layer->UUID = FileUtil::createUUID();
            auto carried =
                writeCarriedLayerFiles(project, frameID, layer->UUID,
                                       needsFrameStrokes ? *frameStrokes : files->strokes, files->picture, *mapping);
            if (!carried) return carried.error();
            if (layer == active && *carried) activeStrokes = std::move(*carried);
            carriedAway.push_back(layerPictureFileName(frameID, from));
            carriedAway.push_back(layerStrokesFileName(frameID, from));
        }
        list.push_back(layer->encode());
    }
    // One write ends the carrying: the new identifiers, and neither the
    // note of the change nor that of a mask, which no replay can bring back
    // now that the picture holds what the shown layers drew.
    foundation::Dictionary root = foundation::KeyedUnarchiver::unarchiveValue(*data)->asDictionary();
    root.set(kLayersKey, list);
    root.set(kActiveKey, active->UUID);
    root.remove(kErasedByMaskKey);
    root.remove(kPictureChangeKey);
    if (auto written = writeRoot(project, frameID, root); !written) return written.error();
    for (const std::string& name : carriedAway) (void)project.removeRegularFileWithPreferredFilename(name);
    // The frame's stroke file holds the active layer's strokes, as after a
    // save; until now it stood for the layer's old files.
    if (activeStrokes && frameStrokes)
        if (auto written = project.updateRegularFileWithContents(*activeStrokes, strokesFile); !written)
            return written.error();
    return left;
}
