#pragma once

// What an export could not read and went on without: a frame's picture
// (the movie, GIF or picture folder shows the stand-in picture there), a
// frame's sound (silence where it would play), or a file of the project
// folder that is no regular file (not packed into the archive). The export
// still ends as finished; its finish message names these, so that a
// "Saved" never hides a hole in what was saved.
//
// Filled from the render's threads; read once the export has ended.

#include "app/core/ExpandedFrames.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class LeftOutFiles {
public:
    // How many are named in the text; the rest are counted.
    static constexpr size_t kMostNamed = 10;

    // Each is kept once, however often it was met.
    void addPicture(const Frame* frame, const std::string& fileName);
    void addSound(const Frame* frame, const std::string& fileName);
    void addFile(const std::string& pathInProject);

    bool empty() const;
    void clear();

    // One sentence for the user, with frames numbered by their place in
    // `frames` (from 1): "These files could not be read and were left out:
    // the picture of frame 3 (“frame-….jpg”), the sound of frame 5
    // (“voice.m4a”) and “notes”." None when nothing was left out.
    std::optional<std::string> text(const ExpandedFrames& frames) const;

private:
    enum class Kind { Picture, Sound, File };
    using Item = std::tuple<Kind, const Frame*, std::string>;
    void add(Item item);

    mutable std::mutex mutex_;
    std::vector<Item> items_;  // in the order they were met
    std::set<Item> seen_;
};

// The first frame of `runs` (ExpandedFrames::Run) that plays each of
// `clips`, null where none does, in the clips' order: the sounds an export
// could not read are named by their frames. One walk of the runs, however
// many clips, and only as far as the last one's first frame.
template <class Runs>
std::vector<const Frame*> firstFramesPlaying(const Runs& runs, const std::vector<std::shared_ptr<KWAudioClip>>& clips) {
    std::unordered_map<const KWAudioClip*, const Frame*> first;
    for (const auto& clip : clips)
        if (clip) first.emplace(clip.get(), nullptr);
    size_t unmet = first.size();
    for (auto run = runs.begin(); unmet > 0 && run != runs.end(); ++run) {
        const std::shared_ptr<KWAudioClip> audio = (*run).frame->getAudio();
        auto found = audio ? first.find(audio.get()) : first.end();
        if (found != first.end() && !found->second) {
            found->second = (*run).frame.get();
            --unmet;
        }
    }
    std::vector<const Frame*> frames;
    for (const auto& clip : clips) frames.push_back(clip ? first[clip.get()] : nullptr);
    return frames;
}
