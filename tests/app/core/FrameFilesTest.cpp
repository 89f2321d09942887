// A frame's files are its own by their whole names: a delete, a paste and the sweep
// take nothing of another frame or of the project, however short or alike the IDs.

#include "ProjectModelFixture.h"
#include "app/core/FileUtil.h"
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

// The painter's files of "X-Y" read as layer files of "X" as well.
TEST_F(FrameFilesTest, AnOpeningKeepsThePaintingsOfFramesWhoseIDsBeginAlike) {
    const std::string uuid = FileUtil::createUUID();
    for (const auto& [first, second] :
         {std::pair<std::string, std::string>{"X", "X-Y"}, {"-", "--"}, {uuid, uuid + "-" + FileUtil::createUUID()}}) {
        SCOPED_TRACE(second);
        const std::string folder = *projectOf({first, second})->getProjectPath();
        const Names kept = folderFiles(folder);
        // Leftovers the sweep takes: a layer no list names, a frame no list holds.
        for (const std::string& id : {first, second})
            put(folder, paintfiles::layerPictureFileName(id, FileUtil::createUUID()));
        put(folder, KWImageProducer::frameFileName(first + "-" + FileUtil::createUUID()));
        const auto reopened = reopenAndSweep(folder);
        EXPECT_EQ(folderFiles(folder), kept);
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
