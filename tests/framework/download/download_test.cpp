/*
 * Drives the download component through real file copies: a folder named server plays the remote
 * side through file URLs, and data is the download root. The fixture's event handlers turn success
 * and failure events into short texts in one list, so a test can check both the results and their
 * order. Work advances only while frames run, so each test queues requests, runs a chosen number
 * of frames and then looks at the list, the log and the disk.
 */
#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "framework/download/DownloadComponent.h"
#include "framework/event/EventComponent.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class DownloadTest : public ::Test::WorldFixture {
protected:
    DownloadTest() {
        ::Test::WriteFile(dir.Path() / "server/big.bin", std::string(1000, 'x'));
        ::Test::WriteFile(dir.Path() / "server/small.bin", "small");
        auto& go = Engine::GameObject::Create("Framework");
        auto& events = go.AddComponent<Framework::EventComponent>();
        download = &go.AddComponent<Framework::DownloadComponent>();
        download->SetEventComponent(&events);
        download->SetDownloadRoot((dir.Path() / "data").string());
        subscriptions.push_back(events.Subscribe(
            Framework::DownloadSuccessEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                const auto& s = static_cast<const Framework::DownloadSuccessEventArgs&>(e);
                outcomes.push_back("ok " + s.DownloadPath() + " " +
                                   std::to_string(s.CurrentLength()));
            }));
        subscriptions.push_back(events.Subscribe(
            Framework::DownloadFailureEventArgs::EventId,
            [this](Framework::EventSender, const Framework::GameEventArgs& e) {
                outcomes.push_back(
                    "fail " +
                    static_cast<const Framework::DownloadFailureEventArgs&>(e).DownloadPath());
            }));
    }
    // Joins the scheme to the full path of a source file. A path that starts with a slash gives
    // three slashes in a row, which is a file URL with an empty host.
    std::string Url(const char* name) const {
        return "file://" + (dir.Path() / "server" / name).string();
    }

    ::Test::TempDir dir;
    Framework::DownloadComponent* download = nullptr;
    std::vector<std::string> outcomes;
    // Declared last and so destroyed first, before the list that the handlers write to through
    // this.
    std::vector<Framework::EventSubscription> subscriptions;
};

TEST_F(DownloadTest, CopiesFileUrlsWithinTheAgentLimit) {
    download->SetAgentCount(1);
    // At 300 bytes a frame the 1000 bytes need four steps (300, 600, 900, 1000), so two frames
    // leave the big file unfinished. With one agent the small file has to wait that long.
    download->SetBytesPerFrame(300);
    download->AddDownload("big.bin", Url("big.bin"));
    download->AddDownload("nested/small.bin", Url("small.bin"));
    RunFrames(2);
    EXPECT_EQ(download->WorkingTaskCount(), 1u);
    EXPECT_EQ(download->WaitingTaskCount(), 1u);
    EXPECT_FALSE(fs::exists(dir.Path() / "data/big.bin")) << "a target never holds half a file";

    RunFrames(10);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok big.bin 1000", "ok nested/small.bin 5"}));
    EXPECT_EQ(::Test::ReadFile(dir.Path() / "data/big.bin"), std::string(1000, 'x'));
    EXPECT_EQ(::Test::ReadFile(dir.Path() / "data/nested/small.bin"), "small");
    EXPECT_FALSE(fs::exists(dir.Path() / "data/big.bin.download"));
}

TEST_F(DownloadTest, BadRequestsFailWithAReason) {
    for (const auto& [path, uri] :
         std::vector<std::pair<std::string, std::string>>{{"web.bin", "https://example.org/x.bin"},
                                                          {"missing.bin", Url("missing.bin")},
                                                          {"../escape.bin", Url("small.bin")}}) {
        download->AddDownload(path, uri);
    }
    RunFrames(3);
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"fail web.bin", "fail missing.bin", "fail ../escape.bin"}));
    EXPECT_TRUE(log.Contains("scheme 'https' is not supported"));
    // Taken from the data folder, "../escape.bin" would land here, one level above the download
    // root.
    EXPECT_FALSE(fs::exists(dir.Path() / "escape.bin"));
}

TEST_F(DownloadTest, ARemovedDownloadLeavesNothingBehind) {
    download->SetBytesPerFrame(100);
    const int serial = download->AddDownload("big.bin", Url("big.bin"));
    // Three frames of 100 bytes cover at most 300 of 1000, so the removal hits a running transfer.
    RunFrames(3);
    EXPECT_TRUE(download->RemoveDownload(serial));
    RunFrames(3);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_FALSE(fs::exists(dir.Path() / "data/big.bin.download"));
    EXPECT_FALSE(fs::exists(dir.Path() / "data/big.bin"));
}

}  // namespace
