#pragma once

// Which files of a project folder are a frame's. A frame's files are the ones
// the program writes under its ID, and a file is one of them only by its
// whole name:
//
//   "frame-<ID>.jpg", "preview-<ID>.jpg", "thumb-<ID>.jpg"   its pictures
//   "meta-<ID>.meta"                                          metadata of older releases
//   "canvas-<ID>.cnv", ".jpg", ".layers", ".layers.damaged",
//       ".layers.unlisted", ".cnv.damaged"                    its painting
//   "canvas-<ID>-<layerID>.png", "canvas-<ID>-<layerID>.cnv"  a layer of its painting
//
// IDs come from lists that may have been imported, and IDs and layer IDs
// both may hold dashes, so a layer's file reads as the file of more than one
// frame: "canvas-X-Y-Z.png" as layer "Y-Z" of frame "X" and as layer "Z" of
// frame "X-Y", and "canvas-X-Y.cnv" also as frame "X-Y"'s own strokes. Of
// those frames, a file is claimed by the one whose own file it is, and by
// one whose lists of layers name the layer, or cannot be read (a damaged
// list and the layers a save could not list hold paintings too). A file
// that two frames claim is neither's alone: a delete or a copy of one of
// them leaves it, and a copy says so.

#include "platform/foundation/Strings.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace framefiles {

enum class Kind { Picture, OlderMetadata, Painting, Layer };

// A set of frame IDs that is asked with the views a reading holds.
using FrameIDs = std::unordered_set<std::string, foundation::StringHash, std::equal_to<>>;

// One way to read a name as a frame's file: the name is
// `before + frameID + after`, and a layer's file names its layer in
// `after` ("-<layerID>.png"). Views into the name read.
struct Reading {
    Kind kind;
    std::string_view frameID;
    std::string_view layerID;
    std::string_view before, after;
};

// Every reading of a name; none for a file of no frame. A layer's file
// reads once for each dash that can part a frame ID from a layer ID.
std::vector<Reading> readingsOf(std::string_view name);

// Decides the claims on the names of one folder, reading each painted
// frame's lists of layers at most once, and only as far as a question needs:
// the frame's own list first, the others only for a layer it does not name.
class Claims {
public:
    explicit Claims(std::string folder);

    // Whether the reading's frame claims the file: its own, or a layer its
    // lists name or whose lists cannot be read.
    bool claims(const Reading& reading);
    // Whether a frame for which `exists` holds claims the file.
    bool claimedByAny(const std::vector<Reading>& readings, const std::function<bool(std::string_view)>& exists);

private:
    struct Lists {
        std::set<std::string, std::less<>> named;
        size_t read = 0;  // how many of the frame's lists were read
        bool unreadable = false;
    };
    bool names(Lists& lists, std::string_view frameID, std::string_view layerID);

    std::string folder_;
    std::map<std::string, Lists, std::less<>> lists_;
};

// Of a folder's `names`, those of the frames `frameIDs` that no frame in use
// claims: what is left unused once those frames are gone.
std::vector<std::string> unusedFilesOf(const std::string& folder, const std::vector<std::string>& names,
                                       const FrameIDs& frameIDs, const std::function<bool(std::string_view)>& inUse);

// Whether a name of the folder is a frame file that no frame in use claims.
// Older releases' metadata is never one: only their conversion reads it.
bool isUnused(Claims& claims, std::string_view name, const std::function<bool(std::string_view)>& inUse);

// A frame's own file, as a copy of the frame takes it.
struct OwnFile {
    std::string name;
    Kind kind;
    std::string before, after;
    // Claimed by another frame of the folder too: whose it is cannot be
    // told, and a copy leaves it (an opening refuses a list of two such
    // frames, Frame::canShareFiles, but a folder may hold the pictures of
    // frames it no longer lists, and copied frames may come from elsewhere).
    bool shared = false;
    // Its name for the copy.
    std::string renamed(std::string_view frameID) const { return before + std::string(frameID) + after; }
};

// The files of each of `frameIDs` among a folder's `names`, those that
// another frame of the folder claims too marked `shared`. The folder's
// frames are taken to be those whose pictures it holds, and the frames
// asked about.
std::map<std::string, std::vector<OwnFile>> ownFilesOf(const std::string& folder, const std::vector<std::string>& names,
                                                       const FrameIDs& frameIDs);

}  // namespace framefiles
