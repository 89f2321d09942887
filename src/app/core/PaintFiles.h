#pragma once

// The names of the files the painter keeps per frame in a project folder,
// and the layers a stack file lists. The painter writes and reads them; the
// store names them here so that what it does with a frame's files
// (framefiles) knows them too.
//
//   "canvas-<frameID>.cnv"            strokes of the frame's active layer
//   "canvas-<frameID>.jpg"            the picture before the first painting
//   "canvas-<frameID>.layers"         the layer stack: a keyed archive of
//                                     { "layers": [{ "UUID": ..., ... }], ... }
//   "canvas-<frameID>-<layerID>.png"  a layer's picture
//   "canvas-<frameID>-<layerID>.cnv"  a layer's strokes
//
// Beside them, lists of layers that the frame's own list does not hold:
//   "canvas-<frameID>.layers.damaged"   a damaged list, kept aside by the
//                                       painter before it writes a new one
//   "canvas-<frameID>.layers.unlisted"  the layers a save wrote while the
//                                       frame's list could not be read

#include "platform/foundation/Value.h"

#include <optional>
#include <set>
#include <string>

namespace paintfiles {

// The keys of the layer stack file that name the layers.
inline constexpr const char* kLayersKey = "layers";
inline constexpr const char* kLayerIDKey = "UUID";

std::string strokesFileName(const std::string& frameID);
std::string unpaintedFileName(const std::string& frameID);
std::string layersFileName(const std::string& frameID);
std::string layerPictureFileName(const std::string& frameID, const std::string& layerID);
std::string layerStrokesFileName(const std::string& frameID, const std::string& layerID);
// "<name>.damaged": where a file that does not decode is kept aside.
std::string damagedFileName(const std::string& fileName);
std::string unlistedLayersFileName(const std::string& frameID);

// The layer IDs a layer stack file lists; none when the data is no layer
// stack.
std::optional<std::set<std::string>> listedLayerIDs(const foundation::Bytes& data);

}  // namespace paintfiles
