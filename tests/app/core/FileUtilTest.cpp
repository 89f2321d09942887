#include "app/core/FileUtil.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/Process.h"
#include "support/TempAppFolders.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>

using foundation::FileManager;
using foundation::Value;

namespace {

class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = folders.root() + "/source";
        target = folders.root() + "/target";
        files.createDirectory(source, false);
        files.createDirectory(target, false);
    }

    void write(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read(const std::string& path) const {
        auto bytes = foundation::readFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<missing>";
    }
    std::vector<std::string> names(const std::string& folder) const {
        return files.contentsOfDirectory(folder).valueOr({});
    }

    testsupport::TempAppFolders folders;
    const FileManager& files = FileManager::defaultManager();
    std::string source, target;
};

using Names = std::vector<std::string>;

}  // namespace

TEST(FileUtilIdentifiers, UuidsAreUpperCaseAndFresh) {
    const std::regex form("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    std::string first = FileUtil::createUUID();
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_NE(first, FileUtil::createUUID());
}

TEST(FileUtilResources, FindsAResourceByItsFullName) {
    auto path = FileUtil::pathForResource("Info.plist");
    ASSERT_TRUE(path);
    EXPECT_TRUE(FileManager::defaultManager().fileExists(*path));
    EXPECT_FALSE(FileUtil::pathForResource("Info"));
    EXPECT_FALSE(FileUtil::pathForResource("no-such-resource.png"));
}

TEST_F(FileUtilTest, SymbolicLinksAreToldApart) {
    write(source + "/file", "x");
    ASSERT_TRUE(files.createSymbolicLink(source + "/link", "file"));
    ASSERT_TRUE(files.createSymbolicLink(source + "/dangling", "missing"));
    EXPECT_TRUE(FileUtil::isFileASymbolicLinkAtPath(source + "/link"));
    EXPECT_TRUE(FileUtil::isFileASymbolicLinkAtPath(source + "/dangling"));
    EXPECT_FALSE(FileUtil::isFileASymbolicLinkAtPath(source + "/file"));
    EXPECT_FALSE(FileUtil::isFileASymbolicLinkAtPath(source));
    EXPECT_FALSE(FileUtil::isFileASymbolicLinkAtPath(source + "/missing"));
}

TEST_F(FileUtilTest, FreeSpaceIsRealUnlessOverridden) {
    EXPECT_GT(FileUtil::freeDiskspace(), 0u);
    FileUtil::setFreeDiskspaceOverride(50u << 20);
    EXPECT_EQ(FileUtil::freeDiskspace(), 50u << 20);
    FileUtil::setFreeDiskspaceOverride(std::nullopt);
    EXPECT_NE(FileUtil::freeDiskspace(), 50u << 20);
}

TEST_F(FileUtilTest, FolderSizeCountsEveryItemAtAnyDepth) {
    EXPECT_EQ(FileUtil::folderSize(source), 0u);
    EXPECT_EQ(FileUtil::folderSize(folders.root() + "/none"), 0u);
    write(source + "/a", std::string(1000, 'a'));
    files.createDirectory(source + "/sub/deeper", true);
    write(source + "/sub/deeper/b", std::string(234, 'b'));
    uint64_t folderEntries =
        files.attributesOfItem(source + "/sub")->size + files.attributesOfItem(source + "/sub/deeper")->size;
    EXPECT_EQ(FileUtil::folderSize(source), 1234u + folderEntries);
}

TEST(FileUtilColours, MissingComponentsCountAsZero) {
    graphics::Color red = FileUtil::getColorFromDictonary(Value(foundation::Dictionary{{"red", 1}}));
    EXPECT_EQ(red.rgba(), (graphics::RGBAComponents{1, 0, 0, 0}));
    EXPECT_EQ(FileUtil::getColorFromDictonary(Value()).rgba(), (graphics::RGBAComponents{0, 0, 0, 0}));
    EXPECT_EQ(FileUtil::getColorFromDictonary(Value("not a dictionary")).rgba(),
              (graphics::RGBAComponents{0, 0, 0, 0}));
}

TEST(FileUtilColours, DictionaryHoldsFloatsAndReadsBack) {
    foundation::Dictionary stored =
        FileUtil::getDictionaryFromUIColor(graphics::Color::rgb(0.8313725490196079, 0.25, 1, 0.7));
    EXPECT_EQ(stored.keys(), (std::vector<std::string>{"red", "green", "blue", "alpha"}));
    EXPECT_EQ(stored.get("red").numberType(), Value::kTypeFloat);
    EXPECT_DOUBLE_EQ(stored.get("red").asDouble(), static_cast<double>(0.8313725490196079f));
    auto back = FileUtil::getColorFromDictonary(Value(stored)).rgba();
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->red, 0.8313725490196079, 1e-6);
    EXPECT_DOUBLE_EQ(back->green, 0.25);
    EXPECT_NEAR(back->alpha, 0.7, 1e-6);

    foundation::Dictionary grey = FileUtil::getDictionaryFromUIColor(graphics::Color::grey(0.5, 1));
    EXPECT_DOUBLE_EQ(grey.get("red").asDouble(), 0.5);
    EXPECT_DOUBLE_EQ(grey.get("blue").asDouble(), 0.5);
    EXPECT_DOUBLE_EQ(grey.get("alpha").asDouble(), 1.0);
}

TEST(FileUtilNames, SanitizingDropsReservedCharactersAndBlanks) {
    EXPECT_EQ(FileUtil::sanitizeFileNameString("My Movie: Part 1/2"), "My_Movie_Part_12");
    EXPECT_EQ(FileUtil::sanitizeFileNameString("./\\?%*|\"<>:;'[]{}@#$^`~,"), "");
    EXPECT_EQ(FileUtil::sanitizeFileNameString("Ünïcode stays"), "Ünïcode_stays");
    EXPECT_EQ(FileUtil::sanitizeFileNameString(""), "");
}

TEST_F(FileUtilTest, RemoveItemLeavesFoldersAndAcceptsMissingPaths) {
    foundation::Error error;
    EXPECT_TRUE(FileUtil::removeItemAtPath(source + "/missing", &error));
    write(source + "/kept-in-folder", "x");
    EXPECT_FALSE(FileUtil::removeItemAtPath(source, &error));
    EXPECT_EQ(error.domain, foundation::kCocoaErrorDomain);
    EXPECT_EQ(read(source + "/kept-in-folder"), "x");

    write(source + "/file", "x");
    EXPECT_TRUE(FileUtil::removeItemAtPath(source + "/file", nullptr));
    EXPECT_FALSE(files.fileExists(source + "/file"));

    // A link goes, never what it points to; a link to a folder is no folder.
    ASSERT_TRUE(files.createSymbolicLink(source + "/to-folder", target));
    EXPECT_TRUE(FileUtil::removeItemAtPath(source + "/to-folder", nullptr));
    EXPECT_FALSE(FileUtil::isFileASymbolicLinkAtPath(source + "/to-folder"));
    EXPECT_TRUE(files.fileExists(target));
}

TEST_F(FileUtilTest, RemoveFolderTakesEverything) {
    files.createDirectory(source + "/a/b", true);
    write(source + "/a/b/c", "x");
    foundation::Error error;
    EXPECT_TRUE(FileUtil::removeFolderAtPath(source, &error));
    EXPECT_FALSE(files.fileExists(source));
    EXPECT_FALSE(FileUtil::removeFolderAtPath(source, &error));
    EXPECT_EQ(error.code, foundation::kFileNoSuchFileError);
}

TEST_F(FileUtilTest, RemoveItemAtURLTakesFileURLsOnly) {
    write(source + "/a b.mov", "x");
    EXPECT_TRUE(FileUtil::removeItemAtURL("file://" + source + "/a%20b.mov", nullptr));
    EXPECT_FALSE(files.fileExists(source + "/a b.mov"));
    write(source + "/c.mov", "x");
    EXPECT_TRUE(FileUtil::removeItemAtURL("file://localhost" + source + "/c.mov", nullptr));
    EXPECT_FALSE(files.fileExists(source + "/c.mov"));

    foundation::Error error;
    EXPECT_FALSE(FileUtil::removeItemAtURL("https://example.invalid/c.mov", &error));
    EXPECT_EQ(error.code, foundation::kFileWriteUnsupportedSchemeError);
}

