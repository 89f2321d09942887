// How long a project's frame list may grow: the reader's bound, which a
// hostile folder cannot stretch far, and the stricter one a save keeps, so
// that every list written reads again, also after later deletes and sweeps.
// Both are counted only as far as the list at hand needs, so that a press or
// an opening costs in proportion to the list, not to a stat of every file of
// the folder or a serialization of every frame alone.

#include "app/core/KWImageProducer.h"
#include "app/core/ProjectDataWrapper.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <unordered_set>

using foundation::Bytes;
using foundation::Error;
using foundation::Result;
using foundation::Status;
using foundation::Value;
namespace keys = projectkeys;

namespace {

// The fixed part of the frame list's bound; tests scale it down.
std::atomic<size_t> fixedBytes{keys::kMaximumListBytes};

// How many more files must pay for `bytes` past the fixed part.
uint64_t filesToPayFor(size_t bytes) {
    const size_t past = bytes - std::min<size_t>(bytes, fixedBytes);
    return (uint64_t(past) + keys::kListBytesPerFolderEntry - 1) / keys::kListBytesPerFolderEntry;
}

// A frame's pictures, in the order they are looked at (the full frame
// first: a frame with it has the others too).
constexpr std::array kPictureNames{&KWImageProducer::frameFileName, &KWImageProducer::previewFileName,
                                   &KWImageProducer::thumbnailFileName};

}  // namespace

size_t ProjectDataWrapper::fixedFrameListBytes() { return fixedBytes; }

void ProjectDataWrapper::setFixedFrameListBytesForTesting(std::optional<size_t> bytes) {
    fixedBytes = bytes.value_or(keys::kMaximumListBytes);
}

size_t ProjectDataWrapper::maximumFrameListBytes(uint64_t folderEntries) {
    const size_t fixed = fixedBytes;
    const uint64_t most = (SIZE_MAX - fixed) / keys::kListBytesPerFolderEntry;
    return fixed + size_t(std::min(folderEntries, most)) * keys::kListBytesPerFolderEntry;
}

// The files that pay are those with content and, up to as many again, the
// empty ones. While it has proven C files with content among R regular
// ones, at least min(R, 2C) pay, whatever the sizes of the files not looked
// at: so files are stat'ed only until half of what is wanted has content,
// and listed only until all of it is paid.
Result<size_t> ProjectDataWrapper::readableFrameListBytes(const std::string& folder, size_t wanted) {
    const uint64_t needed = filesToPayFor(wanted);
    uint64_t regular = 0, withContent = 0;
    const auto paying = [&] { return std::min(regular, 2 * withContent); };
    Status listed = foundation::FileManager::defaultManager().forEachRegularFile(
        folder, [&](const foundation::FileManager::RegularFile& file) {
            if (2 * withContent < needed) {
                const std::optional<uint64_t> size = file.size();
                if (!size) return true;  // gone meanwhile
                if (*size > 0) ++withContent;
            }
            ++regular;
            return paying() < needed;
        });
    if (!listed) return listed.error();
    return maximumFrameListBytes(paying());
}

uint8_t ProjectDataWrapper::picturesWithContent(const std::string& folder, const std::string& frameID, uint8_t enough) {
    uint8_t& known = picturesWithContent_[frameID];
    uint8_t count = 0;
    for (size_t picture = 0; picture < kPictureNames.size() && count < enough; ++picture) {
        const uint8_t bit = uint8_t(1u << picture);
        if (!(known & bit)) {
            Result<foundation::FileAttributes> attributes = foundation::FileManager::defaultManager().attributesOfItem(
                foundation::path::appending(folder, kPictureNames[picture](frameID)));
            if (!attributes || attributes->type != foundation::FileType::Regular || attributes->size == 0) continue;
            known |= bit;  // what holds content stays so until this project removes it
        }
        ++count;
    }
    return count;
}

void ProjectDataWrapper::forgetPicturesOf(const std::string& frameID) { picturesWithContent_.erase(frameID); }

// Past the fixed part, each listed frame pays for its own bytes (its
// dictionary form written alone), up to kListBytesPerFolderEntry for each of
// its pictures with content in the folder; frames that share an ID share
// its pictures and pay once.
//
// The reader counts at least every file with content, so this never passes
// its bound while the pictures of the listed frames are there; and nothing
// removes those while their frame is listed (neither a delete, which
// removes the pictures of frames no longer listed after writing the shorter
// list, nor the opening's sweep). A frame pays for no more than itself, so
// taking frames out of a list that may be written leaves one that may be
// written too. Only a text longer than its card's pictures pay for takes
// from the fixed part.
//
// Frames are weighed in order only until the list is paid for, and what a
// frame's pictures were found to hold is kept (forgotten when this project
// removes them): a press weighs little, or nothing, anew.
Result<ProjectDataWrapper::WeighedFrameList> ProjectDataWrapper::weighFrameList() {
    std::shared_ptr<FrameList> list = getFrameList();
    if (!list) return *frameListLoadError_;
    const foundation::Dictionary encoded = list->encode();
    Result<Bytes> bytes = foundation::plist::serialize(Value(encoded), foundation::plist::Format::Xml);
    if (!bytes) return bytes.error();
    WeighedFrameList weighed{std::move(*bytes), 0};
    const size_t size = weighed.bytes.size();
    const size_t fixed = fixedBytes;
    if (size <= fixed) return weighed;
    // A new project, which has no folder, has no pictures to pay for anything.
    const std::optional<std::string> folder = getProjectPath();
    size_t allowed = fixed;
    if (folder) {
        const foundation::Array entries = FrameList::storedFrames(encoded);
        std::unordered_set<std::string_view> paid;
        size_t index = 0;
        for (auto frame = list->begin(); frame != list->end() && allowed < size; ++frame, ++index) {
            if (index >= entries.size() || !paid.insert((*frame)->frameID()).second) continue;
            const size_t own = foundation::plist::xmlBytes(entries[index]).valueOr(0);
            const uint64_t perPicture = keys::kListBytesPerFolderEntry;
            const auto enough = uint8_t(std::min<uint64_t>((own + perPicture - 1) / perPicture, kPictureNames.size()));
            allowed +=
                size_t(std::min<uint64_t>(picturesWithContent(*folder, (*frame)->frameID(), enough) * perPicture, own));
        }
    }
    weighed.excess = size - std::min(size, allowed);
    return weighed;
}

Result<size_t> ProjectDataWrapper::frameListExcessBytes() {
    Result<WeighedFrameList> weighed = weighFrameList();
    if (!weighed) return weighed.error();
    return weighed->excess;
}
