// What an export left out, as its finish tells it: frames numbered by their
// place in the movie whatever order they were met in, each file once, the
// folder's files after the frames', and a long list cut to a count.

#include "app/core/FrameList.h"
#include "app/render/LeftOutFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace {

TEST(LeftOutFiles, NamesEachOnceByTheFramesPlaceAndCountsTheRest) {
    FrameList list;
    std::vector<FramePtr> frames;
    for (int i = 0; i < 14; ++i) {
        frames.push_back(Frame::create(Frame::kTypePicture));
        list.insertFrame(frames.back(), list.getCaptureIndex());
    }
    frames[1]->setDuration(3);  // a hold does not shift the numbers after it
    const ExpandedFrames movie = list.getExpandedFrameList();

    LeftOutFiles leftOut;
    EXPECT_TRUE(leftOut.empty());
    EXPECT_FALSE(leftOut.text(movie));
    // Met from several composers at once, out of order and more than once.
    std::vector<std::thread> composers;
    for (int worker = 0; worker < 3; ++worker)
        composers.emplace_back([&] {
            leftOut.addFile("stray");
            leftOut.addSound(frames[4].get(), "voice.m4a");
            leftOut.addPicture(frames[2].get(), "frame-c.jpg");
        });
    for (std::thread& composer : composers) composer.join();
    leftOut.addPicture(frames[4].get(), "frame-e.jpg");
    EXPECT_EQ(*leftOut.text(movie),
              "These files could not be read and were left out: the picture of frame 3 (“frame-c.jpg”), the picture "
              "of frame 5 (“frame-e.jpg”), the sound of frame 5 (“voice.m4a”) and “stray”.");

    // Every frame's picture: the first ten named, the rest counted.
    for (const FramePtr& frame : frames) leftOut.addPicture(frame.get(), "p");
    const std::string text = *leftOut.text(movie);
    EXPECT_NE(text.find("the picture of frame 7 (“p”) and 8 more."), std::string::npos) << text;
    EXPECT_EQ(text.find("frame 8"), std::string::npos) << text;

    leftOut.clear();
    EXPECT_TRUE(leftOut.empty());
    EXPECT_FALSE(leftOut.text(movie));
}

// The runs of a movie, counting each step a walk over them takes.
struct CountedRuns {
    const std::vector<ExpandedFrames::Run>& runs;
    mutable int64_t steps = 0;

    struct Iterator {
        std::vector<ExpandedFrames::Run>::const_iterator at;
        int64_t* steps;
        const ExpandedFrames::Run& operator*() const { return *at; }
        Iterator& operator++() {
            ++*steps;
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }
    };
    Iterator begin() const { return {runs.begin(), &steps}; }
    Iterator end() const { return {runs.end(), &steps}; }
};

// Every unreadable sound is named by the first frame that plays it, found
// in one walk of the movie however many sounds could not be read.
TEST(LeftOutFiles, TheFramesOfUnreadableSoundsAreFoundInOneWalk) {
    constexpr int kFrames = 3000;
    FrameList list;
    std::vector<FramePtr> frames;
    std::vector<std::shared_ptr<KWAudioClip>> clips;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back(Frame::create(Frame::kTypePicture));
        // Every third frame has a sound of its own; every ninth plays the sound before it again.
        if (i % 3 == 0) clips.push_back(std::make_shared<KWAudioClip>("clip", "record-" + std::to_string(i) + ".m4a"));
        if (i % 3 == 0 || i % 9 == 1) frames.back()->setAudio(clips.back());
        list.addFrame(frames.back());
    }
    const ExpandedFrames movie = list.getExpandedFrameList();
    const std::vector<ExpandedFrames::Run>& runs = movie.runs();
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<KWAudioClip>> unreadable;
    } cases[] = {
        {"none", {}},
        {"the first", {clips.front()}},
        {"every one, last first", {clips.rbegin(), clips.rend()}},
        {"one no frame plays, and a null", {std::make_shared<KWAudioClip>("gone", "gone.m4a"), nullptr}},
    };
    for (const Case& c : cases) {
        CountedRuns counted{runs};
        const std::vector<const Frame*> found = firstFramesPlaying(counted, c.unreadable);
        ASSERT_EQ(found.size(), c.unreadable.size()) << c.what;
        for (size_t i = 0; i < found.size(); ++i) {
            const auto first = std::find_if(frames.begin(), frames.end(), [&](const FramePtr& frame) {
                return c.unreadable[i] && frame->getAudio() == c.unreadable[i];
            });
            EXPECT_EQ(found[i], first == frames.end() ? nullptr : first->get()) << c.what << " " << i;
        }
        EXPECT_LE(counted.steps, kFrames) << c.what;
    }
}

}  // namespace
