#pragma once

// The catch-up of the frames whose picture is behind their painting
// (painterfiles::kPicturesBehindFileName), when the project opens.
//
// Each listed frame noted there takes in the layers kept aside
// (PainterLayerManager::takeInUnlistedLayers) and gets the picture its stored
// painting flattens into as its files are, whatever of them the stopped save
// wrote: what the painter's Back from the frame would make
// (PainterLayerManager::flattenStoredPainting). A frame whose painting cannot
// all be read stays noted for Back, which tells of it; frames no longer
// listed and frames without strokes or layers are dropped from the note at
// once. Nothing is read but the note's folder entry when there is none, and
// no file of a frame is read unless it has strokes or layers, so that the
// opening costs as much as the frames truly behind.
//
// An archive from elsewhere can name thousands of frames, each a tenth of a
// second of work or more: the catch-up runs one frame per turn of the main
// run loop (picturescatchingup), so the window answers throughout and a quit
// stops it between two frames. Each frame leaves the note as soon as its
// picture is in, so that a kill keeps what was done; the project needs
// rendering again from the first picture that changed, and renders wait for
// the catch-up to end. A frame whose picture is read meanwhile to be changed
// (a crop, a merge) or copied catches up first (catchUpPaintedPicture).

#include "platform/foundation/Error.h"

#include <memory>
#include <string>

class ProjectModel;

// Posted on the main thread for each frame whose picture came in, with the
// project as its object and the frame's ID under kCaughtUpFrameIDKey.
inline constexpr const char* kPaintedPictureCaughtUpNotification = "TollivarPaintedPictureCaughtUp";
inline constexpr const char* kCaughtUpFrameIDKey = "frameID";

// Starts the project's catch-up, to run in steps; nothing when none is needed
// or one is under way. Main thread.
void startCatchingUpPaintedPictures(const std::shared_ptr<ProjectModel>& project);
// The project's catch-up, run to its end now; returns its first failure.
// Main thread.
foundation::Status catchUpPaintedPictures(const std::shared_ptr<ProjectModel>& project);
// Brings one frame's picture in now when it is behind its painting, as a step
// of the catch-up does (the strip is told, the movie is to be made again);
// nothing otherwise. Main thread.
void catchUpPaintedPicture(ProjectModel& project, const std::string& frameID);
