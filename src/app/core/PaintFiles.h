#pragma once

// The names of the files the painter keeps per frame in a project folder,
// and the layers a stack file lists. The painter writes and reads them; the
// store names them here so that what it does with a frame's files
// (framefiles) knows them too.
//
//   "canvas-<frameID>.cnv"            strokes of the frame's active layer
//   "canvas-<frameID>.jpg"            the picture before the first painting
//   "canvas-<frameID>.layers"         the layer stack: a keyed archive of
//                                     { "layers": [{ "UUID": ..., ... }],
//                                       "active": UUID, ... }
//   "canvas-<frameID>-<layerID>.png"  a layer's picture
//   "canvas-<frameID>-<layerID>.cnv"  a layer's strokes
//
// Beside them, lists of layers that the frame's own list does not hold:
//   "canvas-<frameID>.layers.damaged"   a damaged list, kept aside by the
//                                       painter before it writes a new one
//   "canvas-<frameID>.layers.unlisted"  the layers a save wrote while the
//                                       frame's list could not be read

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace paintfiles {

// The keys of the layer stack file that name the layers, and those of a
// layer's dictionary.
inline constexpr const char* kLayersKey = "layers";
inline constexpr const char* kActiveLayerKey = "active";
inline constexpr const char* kLayerIDKey = "UUID";
inline constexpr const char* kLayerNameKey = "name";
inline constexpr const char* kLayerEnabledKey = "enabled";
inline constexpr const char* kLayerOpacityKey = "obacity";
inline constexpr const char* kLayerTypeKey = "type";

// A stack holds at most this many layers.
inline constexpr size_t kMaximumLayers = 21;

// What is read of a stack, bound by what the painter writes with room to
// spare, so that a list of another making costs no more to read. The names
// the painter gives ("Layer", "Draw Layer <n>") take some 30 bytes, and a
// layer's name can be changed by nothing else: a longer name than this is
// no name of ours, and its list is damaged. A list of kMaximumLayers layers
// so named, with every key the painter writes, takes some 26 KiB; a larger
// file than this is not read at all (it cannot be read, as one that is no
// regular file).
inline constexpr size_t kMaximumLayerNameBytes = 1024;
inline constexpr size_t kMaximumLayerListBytes = size_t(256) << 10;

std::string strokesFileName(const std::string& frameID);
std::string unpaintedFileName(const std::string& frameID);
std::string layersFileName(const std::string& frameID);
std::string layerPictureFileName(const std::string& frameID, const std::string& layerID);
std::string layerStrokesFileName(const std::string& frameID, const std::string& layerID);
// "<name>.damaged": where a file that does not decode is kept aside.
std::string damagedFileName(const std::string& fileName);
std::string unlistedLayersFileName(const std::string& frameID);

// Identifiers that may stand in a file name: letters, digits and '-', 1 to 64.
bool isSafeLayerIdentifier(const std::string& identifier);

// The error of a layer stack file of the wrong shape.
foundation::Error layerFileShapeError(const std::string& why);

// Whether a layer's dictionary can be read. Each key may be absent; a value
// of the wrong type, an opacity that is not finite, a name longer than
// kMaximumLayerNameBytes, or an identifier that cannot name a file is an
// error, since the identifier becomes part of file names.
foundation::Status checkLayerShape(const foundation::Value& layer);

// A layer stack file that can be read: its dictionary, its layers (each of
// a shape checkLayerShape takes, with an identifier of its own) and, when it
// names one, the active layer, which is one of them.
struct LayerList {
    foundation::Dictionary root;
    foundation::Array layers;
    std::vector<std::string> layerIDs;
    std::optional<std::string> activeID;
};

// Reads a layer stack file; an error for any other shape: a list of no
// layers or more than kMaximumLayers, a layer without an identifier, two
// layers of one identifier, an active layer that is none of them. A stack
// that cannot be read is damaged: the painter keeps it and every file of
// its frame's layers, and so does everything else that removes files.
foundation::Result<LayerList> readLayerList(const foundation::Bytes& data);

// The bytes of a layer stack file (the frame's own or one aside) at
// `path`: a regular file of at most kMaximumLayerListBytes, refused unread
// when larger (foundation::readRegularFile).
foundation::Result<foundation::Bytes> readLayerListFile(const std::string& path);

// The layer IDs a layer stack file lists; none when readLayerList cannot
// read it.
std::optional<std::set<std::string>> listedLayerIDs(const foundation::Bytes& data);

}  // namespace paintfiles
