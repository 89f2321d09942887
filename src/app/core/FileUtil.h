#pragma once

// File helpers the whole application shares: identifiers, sizes and free
// space, file-name cleaning, and colours stored as dictionaries. A frame's
// files are chosen by their whole names (framefiles), never by the ID they
// contain.

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class FileUtil {
public:
    // A new random UUID: 36 characters, upper-case hexadecimal groups of
    // 8-4-4-4-12 joined by hyphens.
    static std::string createUUID();

    // The path of the application resource with that full name ("beep.aiff").
    static std::optional<std::string> pathForResource(const std::string& name);

    // True when the item itself is a symbolic link; false when it cannot be read.
    static bool isFileASymbolicLinkAtPath(const std::string& path);

    // Free bytes of the file system that holds the documents folder; 0 when
    // they cannot be read.
    static uint64_t freeDiskspace();
    // Makes freeDiskspace answer the given number (tests of full devices);
    // nullopt returns to the real value.
    static void setFreeDiskspaceOverride(std::optional<uint64_t> bytes);

    // Sum of the sizes of every item below the path, at any depth; 0 for an
    // empty or unreadable folder.
    static uint64_t folderSize(const std::string& path);

    // The colour of a dictionary with "red", "green", "blue" and "alpha"; a
    // missing key counts as 0, so a missing dictionary is transparent black.
    static graphics::Color getColorFromDictonary(const foundation::Value& dictionary);
    // The colour's components as 32-bit floats under those keys. A colour
    // without red, green and blue (a pattern) stores 0 for them and its alpha.
    static foundation::Dictionary getDictionaryFromUIColor(const graphics::Color& color);

    // Removes the characters . / \ ? % * | " < > : ; ' [ ] { } @ # $ ^ ` ~ ,
    // and turns every blank into "_".
    static std::string sanitizeFileNameString(const std::string& string);

    // `stem` cut between characters so that it and `moreBytes` (its
    // extension, what a temporary's name adds) make a name that `folder`'s
    // file system takes; the whole stem where it fits. A folder with no room
    // for one character of it gets the whole stem, and fails as it must.
    static std::string fileStemFitting(const std::string& stem, const std::string& folder, size_t moreBytes);

    // True when nothing exists at the path; false for a folder, which stays;
    // otherwise removes the file (or symbolic link) and reports the outcome.
    static bool removeItemAtPath(const std::string& path, foundation::Error* error);
    // For a "file:" URL removeItemAtPath on its path; other URLs cannot be
    // removed (518, unsupported scheme).
    static bool removeItemAtURL(const std::string& url, foundation::Error* error);
    // Removes whatever is at the path, folders with their contents; a missing
    // path is an error.
    static bool removeFolderAtPath(const std::string& path, foundation::Error* error);
};
