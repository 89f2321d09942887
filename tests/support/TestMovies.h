#pragma once

// Small movies made by the ffmpeg command for the tests that read video.
// Each is made once per test run into a temporary folder (removed when the
// process ends) and handed out by path.
//
// Every picture carries its frame number n in three vertical bands of grey,
// left to right the base-16 digits of n (level 16·digit + 8), so a decoded
// or re-encoded picture still tells which frame it came from. Movies run at
// kTestMovieFrameRate frames a second, 128 × 72 pixels, H.264 in MPEG-4.

#include "support/MovieFacts.h"

#include <string>
#include <vector>

namespace testsupport {

inline constexpr int kTestMovieFrameRate = 24;

enum class TestMovie {
    HalfSecond,        // 0.5 s
    FourPointNine,     // 4.9 s
    FiveSeconds,       // 5 s
    TwentySeconds,     // 20 s
    FortyFiveSeconds,  // 45 s, a player's length to show
    Rotated,           // 2 s, stored turned a quarter, upright (72 × 128) through its display matrix
    Truncated,         // 5 s with its header first, cut off after 75 % of its bytes
    NotAVideo,         // a text file named .mp4
    // 1 s of 1280 × 720 in BT.709, saying so: four upright bars, red,
    // green, blue and a skin tone (kColourBars), no frame number.
    ColourBars,
    // 15 s at 10 frames a second (64 × 48) in one group of pictures, as
    // x264 makes a short clip with its default keyframe interval (250).
    OneGroupOfPictures,
    OneFrame,         // one picture shown 1/12 s
    TransportStream,  // 2 s in MPEG-TS, named .mp4: no QuickTime header
    IndexCutOff,      // 2 s with its index at the end, cut off in the middle of it
    // 2 s of 64 × 48 motion JPEG (QuickTime) whose header and every picture
    // say 16384 × 16384: no decoder can take one of them.
    HugePictures,
    // 1 s of 64 × 48 H.264, saying so in its header, one picture of
    // 8208 × 4400 (past 8K) at 1 s, and 1 s of 64 × 48 again.
    GrowsPastEightK,
    // 1 s of 640 × 480 motion JPEG, saying so in its header, then 1/4 s
    // of pictures that say 16000 × 16000 (each with a megabyte of comment,
    // as much data as a picture of that size may have); in QuickTime and
    // in Matroska.
    MotionJpegGrowsPastEightK,
    MatroskaMotionJpegGrowsPastEightK,
};

inline constexpr Rgb kColourBars[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {224, 172, 140}};

std::string testMovie(TestMovie movie);

// Clips of the numbered pictures (64 × 48) at the rates cameras and programs
// write, NTSC's fractions among them, whole seconds long and not, every other
// one with B-frames; the last two change rate, ten frames a second for the
// first second and thirty after, their pictures numbered in thirtieths.
struct RateClip {
    std::string rate;  // as ffmpeg takes it ("30000/1001"); empty for the change
    int milliseconds = 0;
    bool bFrames = false;
    std::string path = "";
    int frameShownAt(double seconds) const;  // the number in the picture then
};
// Made once per test run.
const std::vector<RateClip>& rateClips();

}  // namespace testsupport
