// A frame's files are its own by their whole names: a delete, a paste and the sweep
// take nothing of another frame or of the project, however short or alike the IDs.

#include "ProjectModelFixture.h"
#include "app/core/FileUtil.h"
#include "app/core/FrameFiles.h"
#include "app/core/FrameMeta.h"
#include "app/core/KWImageProducer.h"
#include "app/core/KWPasteboardHandler.h"
#include "app/core/PaintFiles.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/library/Pasteboard.h"

#include <fstream>
#include <future>
#include <map>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Names = std::set<std::string>;
const std::vector<std::string> kShortIDs{"-", "1", "e", "jpg", "frame", "meta"};

class FrameFilesTest : public ProjectModelFixture {
protected:
    FrameFilesTest() { library::Pasteboard::general().clear(); }
    ~FrameFilesTest() override { library::Pasteboard::general().clear(); }

    // The painter's layer IDs of a frame: two, made once.
    std::vector<std::string>& layersOf(const std::string& id) {
        auto [entry, made] = layers_.try_emplace(id);
        if (made) entry->second = {FileUtil::createUUID(), FileUtil::createUUID()};
        return entry->second;
    }
    // Every file the program writes for a frame painted in those layers.
    static Names filesOf(const std::string& id, const std::vector<std::string>& layers) {
        Names names{KWImageProducer::frameFileName(id),     KWImageProducer::previewFileName(id),
                    KWImageProducer::thumbnailFileName(id), FrameMeta::fileNameForFrameID(id),
                    paintfiles::strokesFileName(id),        paintfiles::unpaintedFileName(id),
                    paintfiles::layersFileName(id)};
        for (const std::string& layer : layers)
            names.insert({paintfiles::layerPictureFileName(id, layer), paintfiles::layerStrokesFileName(id, layer)});
        return names;
    }
    static void put(const std::string& folder, const std::string& name, const foundation::Bytes& bytes = {'x'}) {
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static foundation::Bytes stackOf(const std::vector<std::string>& layers) {
        foundation::Array list;
        for (const std::string& layer : layers)
            list.push_back(foundation::Dictionary{{paintfiles::kLayerIDKey, layer}});
        return *foundation::KeyedArchiver::archivedData(
            foundation::Value(foundation::Dictionary{{paintfiles::kLayersKey, list}}));
    }
    // A saved project of painted picture frames of these IDs, and files of
    // its own beside them.
    ProjectModelPtr projectOf(const std::vector<std::string>& ids) {
        auto project = ProjectModel::create();
        EXPECT_TRUE(project->createFilePathForProject());
        const std::string folder = *project->getProjectPath();
        auto list = project->getFrameList();
        for (const std::string& id : ids) {
            list->insertFrame(Frame::create(Frame::kTypePicture, id), list->getCaptureIndex());
            for (const std::string& name : filesOf(id, layersOf(id))) put(folder, name);
            put(folder, paintfiles::layersFileName(id), stackOf(layersOf(id)));
        }
        for (const char* own : {"thumb.jpg", "foreground.png", "record-1.m4a"}) put(folder, own);
        EXPECT_TRUE(project->saveAllDataToDisk());
        return project;
    }
    std::map<std::string, std::vector<std::string>> layers_;
};

TEST_F(FrameFilesTest, ADeletedFrameOfAShortIDTakesItsOwnFilesAlone) {
    std::vector<std::string> ids = kShortIDs;
    ids.insert(ids.end(), {FileUtil::createUUID(), FileUtil::createUUID()});
    for (size_t i = 0; i < kShortIDs.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        auto project = projectOf(ids);
        const std::string folder = *project->getProjectPath();
        Names expected = folderFiles(folder);
        for (const std::string& name : filesOf(ids[i], layersOf(ids[i]))) expected.erase(name);
        ASSERT_TRUE(project->removeFramesInRange(int64_t(i), 1));
        EXPECT_EQ(folderFiles(folder), expected);
    }
}

// Of two frames, the layers that make the most of their files fall
// together: a layer of `first` named after what `second` adds to its ID
// ("P1" gets "Q-R" and "Q" against "P1-Q", which gets "R"). Layer IDs hold
// no "_"; where that leaves none, the painter's own.
std::pair<std::vector<std::string>, std::vector<std::string>> clashingLayers(const std::string& first,
                                                                             const std::string& second) {
    const std::vector<std::string> own{FileUtil::createUUID()};
    if (!second.starts_with(first + "-")) return {own, {"R"}};
    const std::string rest = second.substr(first.size() + 1);
    std::vector<std::string> layers;
    for (const std::string& layer : {rest + "-R", rest})
        if (paintfiles::isSafeLayerIdentifier(layer)) layers.push_back(layer);
    return {layers.empty() ? own : layers, {"R"}};
}

// IDs that begin alike, and one followed by "-" (what the opening refuses).
const std::vector<std::string> kAlikeIDs{"P1", "P1-Q", "P1Q",  "P1_Q", "P3", "P3-L", "a",   "a-",
                                         "a_", "1",    "1-2",  "12",   "-",  "--",   "-_-", "_"};

// Whether the frames of two IDs, painted in the layers above, write a file
// of one name: the files as the program names them, against the rule.
TEST_F(FrameFilesTest, TwoListedFramesAreRefusedExactlyWhenLayersCouldGiveThemOneFile) {
    std::vector<std::string> ids = kAlikeIDs;
    const std::string uuid = FileUtil::createUUID();
    ids.insert(ids.end(), {uuid, uuid + "-" + FileUtil::createUUID(), FileUtil::createUUID()});
    for (const std::string& first : ids)
        for (const std::string& second : ids) {
            if (first == second) continue;
            SCOPED_TRACE(first + " and " + second);
            const auto& [shorter, longer] = first.size() < second.size() ? std::tie(first, second) : std::tie(second, first);
            const auto [shorterLayers, longerLayers] = clashingLayers(shorter, longer);
            Names together;
            std::ranges::set_intersection(filesOf(shorter, shorterLayers), filesOf(longer, longerLayers),
                                          std::inserter(together, together.end()));
            foundation::Array entries;
            for (const std::string& id : {first, second, first})  // a hold of older releases, twice
                entries.push_back(foundation::Dictionary{{"FRAME_ID", id}, {"UID", FileUtil::createUUID()}});
            const foundation::Status checked =
                FrameList::checkStoredDictionary(foundation::Dictionary{{"FRAMELIST_DATA", entries}});
            EXPECT_EQ(!checked, !together.empty());
            EXPECT_EQ(Frame::canShareFiles(first, second), !checked && first.size() < second.size());
        }
}

// The issue's pairs in saved projects: the opening refuses the list with
// the rule, by both frames, and removes nothing; pairs that only begin
// alike open, every file of theirs claimed by one listed frame.
TEST_F(FrameFilesTest, AnOpeningRefusesTwoFramesThatCouldClaimOneFileAndTakesThoseThatBeginAlike) {
    const std::string uuid = FileUtil::createUUID();
    const struct {
        std::string first, second;
        bool refused;
    } cases[] = {{"P1", "P1-Q", true},    {"P3", "P3-L", true},  {"a", "a-", true},
                 {"1", "1-2", true},      {"-", "--", true},     {uuid, uuid + "-" + FileUtil::createUUID(), true},
                 {"P1-Q", "P1", true},    {"P1", "P1Q", false},  {"a-", "a_", false},
                 {"X", "X_Y", false},     {"-", "_", false},     {uuid, FileUtil::createUUID(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " and " + c.second);
        std::tie(layers_[c.first], layers_[c.second]) = clashingLayers(c.first, c.second);
        const std::string folder = *projectOf({c.first, c.second})->getProjectPath();
        const Names kept = folderFiles(folder);
        // Leftovers the sweep takes: a layer no list names, a frame no list holds.
        for (const std::string& id : {c.first, c.second})
            put(folder, paintfiles::layerPictureFileName(id, FileUtil::createUUID()));
        put(folder, KWImageProducer::frameFileName(c.first + "-" + FileUtil::createUUID()));
        const Names stored = folderFiles(folder);
        const auto reopened = reopenAndSweep(folder);
        const auto error = reopened->frameListOpenError();
        ASSERT_EQ(error.has_value(), c.refused);
        if (c.refused) {
            const auto [shorter, longer] = std::minmax(c.first, c.second, [](const auto& a, const auto& b) {
                return a.size() < b.size();
            });
            const auto shown = [](const std::string& id) { return id.size() > 40 ? id.substr(0, 40) + "…" : id; };
            EXPECT_EQ(error->description, "The project “My Stop Ziruru Movie” cannot be opened: its list of frames "
                                          "names a frame “" + shown(shorter) + "” and a frame “" + shown(longer) +
                                          "”, and no frame's name may begin with another frame's name followed by "
                                          "“-”.");
            EXPECT_EQ(folderFiles(folder), stored);
            continue;
        }
        EXPECT_EQ(folderFiles(folder), kept);
        const framefiles::FrameIDs listed{c.first, c.second};
        for (const std::string& name : kept) {
            std::set<std::string_view> claiming;
            for (const framefiles::Reading& reading : framefiles::readingsOf(name))
                if (listed.contains(reading.frameID)) claiming.insert(reading.frameID);
            EXPECT_LE(claiming.size(), 1u) << name;
        }
    }
}

TEST_F(FrameFilesTest, APastedFrameOfAShortIDBringsItsOwnFilesAlone) {
    std::vector<std::string> ids = kShortIDs;
    ids.push_back(FileUtil::createUUID());
    auto source = projectOf(ids), target = projectOf({FileUtil::createUUID()});
    const std::string folder = *target->getProjectPath();
    for (size_t i = 0; i < kShortIDs.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        KWPasteboardHandler(source).setFramesInPasteboard({source->getFrameList()->getFrameAtIndex(int64_t(i))});
        const Names before = folderFiles(folder);
        std::promise<std::vector<FramePtr>> done;
        KWPasteboardHandler(target).getFramesInPasterboardWithHandler(
            [&done](std::vector<FramePtr> frames) { done.set_value(std::move(frames)); });
        const std::vector<FramePtr> pasted = done.get_future().get();
        ASSERT_EQ(pasted.size(), 1u);
        Names added;
        std::ranges::set_difference(folderFiles(folder), before, std::inserter(added, added.end()));
        EXPECT_EQ(added, filesOf(pasted[0]->frameID(), layersOf(ids[i])));
    }
}

// A folder may still hold the pictures of a frame it no longer lists, and
// that frame's painting may claim a layer file of a listed one: a paste of
// the listed frame brings the rest and tells what it left.
TEST_F(FrameFilesTest, APasteTellsTheFilesAnotherFrameOfItsFolderClaimsToo) {
    layers_["P1"] = {"Q-R"};
    auto source = projectOf({"P1"}), target = projectOf({FileUtil::createUUID()});
    const std::string from = *source->getProjectPath(), folder = *target->getProjectPath();
    for (const std::string& name : picturesOf("P1-Q")) put(from, name);
    put(from, paintfiles::layersFileName("P1-Q"), stackOf({"R"}));
    KWPasteboardHandler(source).setFramesInPasteboard({source->getFrameList()->getFrameAtIndex(0)});
    const Names before = folderFiles(folder);
    std::promise<KWPasteboardHandler::PasteOutcome> done;
    KWPasteboardHandler(target).getFramesInPasterboardWithOutcome(
        [&done](KWPasteboardHandler::PasteOutcome outcome) { done.set_value(std::move(outcome)); });
    const KWPasteboardHandler::PasteOutcome outcome = done.get_future().get();
    ASSERT_EQ(outcome.frames.size(), 1u);
    const std::string copy = outcome.frames[0]->frameID();
    Names told;
    for (const KWPasteboardHandler::UnreadFile& file : outcome.shared) {
        EXPECT_EQ(file.pasted, outcome.frames[0]);
        EXPECT_EQ(file.sourceFrameID, "P1");
        told.insert(file.fileName);
    }
    EXPECT_EQ(told, (Names{paintfiles::layerPictureFileName("P1", "Q-R"), paintfiles::layerStrokesFileName("P1", "Q-R")}));
    EXPECT_TRUE(outcome.unreadable.empty());
    Names added, expected = filesOf(copy, {});
    std::ranges::set_difference(folderFiles(folder), before, std::inserter(added, added.end()));
    EXPECT_EQ(added, expected);
}

// Only when a layer file is named by no list read so far are the lists kept
// aside read: their size costs the sweep nothing otherwise.
TEST_F(FrameFilesTest, TheSweepReadsAListAsideOnlyForALayerTheFramesOwnListDoesNotName) {
    const std::string listed = FileUtil::createUUID(), aside = FileUtil::createUUID(), extra = FileUtil::createUUID();
    const std::string folder = *projectOf({listed, aside})->getProjectPath();
    put(folder, paintfiles::layerPictureFileName(aside, extra));
    put(folder, paintfiles::unlistedLayersFileName(aside), stackOf({extra}));
    const foundation::FileDescriptor events(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    std::map<int, std::string> watched;
    for (const std::string& id : {listed, aside}) {
        const std::string list = paintfiles::layersFileName(id);
        for (const std::string& name : {paintfiles::damagedFileName(list), paintfiles::unlistedLayersFileName(id)}) {
            if (!std::filesystem::exists(folder + "/" + name)) put(folder, name, stackOf({FileUtil::createUUID()}));
            watched[inotify_add_watch(events.get(), (folder + "/" + name).c_str(), IN_OPEN)] = name;
        }
    }
    const Names kept = folderFiles(folder);
    const auto reopened = reopenAndSweep(folder);
    EXPECT_EQ(folderFiles(folder), kept);
    Names opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(events.get(), buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + got;
             at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            opened.insert(watched[reinterpret_cast<inotify_event*>(at)->wd]);
    const std::string list = paintfiles::layersFileName(aside);
    EXPECT_EQ(opened, (Names{paintfiles::damagedFileName(list), paintfiles::unlistedLayersFileName(aside)}));
}

}  // namespace
