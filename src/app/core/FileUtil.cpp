#include "app/core/FileUtil.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Uuid.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string_view>

using foundation::FileManager;

namespace {

std::mutex& overrideMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<uint64_t>& freeSpaceOverride() {
    static std::optional<uint64_t> bytes;
    return bytes;
}

}  // namespace

std::string FileUtil::createUUID() { return foundation::makeUuidString(); }

std::optional<std::string> FileUtil::pathForResource(const std::string& name) {
    return foundation::Bundle::main().pathForResource(name);
}

bool FileUtil::isFileASymbolicLinkAtPath(const std::string& path) {
    auto attributes = FileManager::defaultManager().attributesOfItem(path);
    return attributes && attributes->type == foundation::FileType::SymbolicLink;
}

uint64_t FileUtil::freeDiskspace() {
    {
        std::lock_guard lock(overrideMutex());
        if (freeSpaceOverride()) return *freeSpaceOverride();
    }
    return FileManager::defaultManager().freeSpace(foundation::Paths::documentsDirectory()).valueOr(0);
}

void FileUtil::setFreeDiskspaceOverride(std::optional<uint64_t> bytes) {
    std::lock_guard lock(overrideMutex());
    freeSpaceOverride() = bytes;
}

uint64_t FileUtil::folderSize(const std::string& path) {
    const FileManager& files = FileManager::defaultManager();
    auto subpaths = files.subpathsOfDirectory(path);
    if (!subpaths) return 0;
    uint64_t total = 0;
    for (const std::string& subpath : *subpaths) {
        auto attributes = files.attributesOfItem(foundation::path::appending(path, subpath));
        if (attributes) total += attributes->size;
    }
    return total;
}

graphics::Color FileUtil::getColorFromDictonary(const foundation::Value& dictionary) {
    foundation::Dictionary components = dictionary.asDictionary();
    return graphics::Color::rgb(components.get("red").asDouble(), components.get("green").asDouble(),
                                components.get("blue").asDouble(), components.get("alpha").asDouble());
}

foundation::Dictionary FileUtil::getDictionaryFromUIColor(const graphics::Color& color) {
    graphics::RGBAComponents components;
    if (auto rgba = color.rgba()) {
        components = *rgba;
    } else {
        components.alpha = color.alpha();  // a pattern: no colour components to keep
    }
    auto asFloat = [](double value) {
        return foundation::Value::real(static_cast<float>(value), foundation::Value::kTypeFloat);
    };
    return foundation::Dictionary{{"red", asFloat(components.red)},
                                  {"green", asFloat(components.green)},
                                  {"blue", asFloat(components.blue)},
                                  {"alpha", asFloat(components.alpha)}};
}

std::string FileUtil::sanitizeFileNameString(const std::string& string) {
    static constexpr std::string_view kRemoved = "./\\?%*|\"<>:;'[]{}@#$^`~,";
    std::string clean;
    clean.reserve(string.size());
    for (char c : string) {
        if (kRemoved.find(c) != std::string_view::npos) continue;
        clean += c == ' ' ? '_' : c;
    }
    return clean;
}

std::string FileUtil::fileStemFitting(const std::string& stem, const std::string& folder, size_t moreBytes) {
    const size_t longest = FileManager::defaultManager().longestNameBytes(folder);
    if (stem.size() + moreBytes <= longest) return stem;
    std::string cut = foundation::utf8ClusterPrefix(stem, longest > moreBytes ? longest - moreBytes : 0);
    return cut.empty() ? stem : cut;
}

bool FileUtil::removeItemAtPath(const std::string& path, foundation::Error* error) {
    const FileManager& files = FileManager::defaultManager();
    // The item itself counts, not what a link points to: a link is removed
    // like a file, and a dangling one does not linger.
    auto attributes = files.attributesOfItem(path);
    if (!attributes) return true;
    if (attributes->type == foundation::FileType::Directory) {
        foundation::setError(error, foundation::fileSystemError(EISDIR, path, true));
        return false;
    }
    foundation::Status removed = files.removeItem(path);
    if (!removed) foundation::setError(error, removed.error());
    return removed.ok();
}

bool FileUtil::removeItemAtURL(const std::string& url, foundation::Error* error) {
    if (std::optional<std::string> path = foundation::path::fromFileURL(url)) return removeItemAtPath(*path, error);
    foundation::setError(error,
                         foundation::Error(foundation::kCocoaErrorDomain, foundation::kFileWriteUnsupportedSchemeError,
                                           "The item at " + url + " cannot be removed: it is not a file."));
    return false;
}

bool FileUtil::removeFolderAtPath(const std::string& path, foundation::Error* error) {
    foundation::Status removed = FileManager::defaultManager().removeItem(path);
    if (!removed) foundation::setError(error, removed.error());
    return removed.ok();
}
