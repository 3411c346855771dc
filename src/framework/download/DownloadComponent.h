#pragma once
// Queued downloads. Each download is copied from its URL into a temporary
// file beside its target over one or more frames and renamed into place when
// complete, so a target never holds half a file. At most AgentCount downloads
// run at once; the rest wait, highest priority first. Only file:// URLs are
// served (the game ships offline); other schemes fail with a clear message.
// Outcomes arrive on the event bus as DownloadStart/Success/FailureEventArgs.

#include "engine/core/Object.h"
#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class EventComponent;

class DownloadStartEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.DownloadStartEventArgs")
public:
    DownloadStartEventArgs(int serialId, std::string downloadPath, std::string downloadUri,
                           UserData userData)
        : serialId_(serialId),
          downloadPath_(std::move(downloadPath)),
          downloadUri_(std::move(downloadUri)),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& DownloadPath() const { return downloadPath_; }
    const std::string& DownloadUri() const { return downloadUri_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string downloadPath_;
    std::string downloadUri_;
    UserData userData_;
};

class DownloadSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.DownloadSuccessEventArgs")
public:
    DownloadSuccessEventArgs(int serialId, std::string downloadPath, std::string downloadUri,
                             std::uint64_t currentLength, UserData userData)
        : serialId_(serialId),
          downloadPath_(std::move(downloadPath)),
          downloadUri_(std::move(downloadUri)),
          currentLength_(currentLength),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& DownloadPath() const { return downloadPath_; }
    const std::string& DownloadUri() const { return downloadUri_; }
    std::uint64_t CurrentLength() const { return currentLength_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string downloadPath_;
    std::string downloadUri_;
    std::uint64_t currentLength_;
    UserData userData_;
};

class DownloadFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.DownloadFailureEventArgs")
public:
    DownloadFailureEventArgs(int serialId, std::string downloadPath, std::string downloadUri,
                             std::string errorMessage, UserData userData)
        : serialId_(serialId),
          downloadPath_(std::move(downloadPath)),
          downloadUri_(std::move(downloadUri)),
          errorMessage_(std::move(errorMessage)),
          userData_(std::move(userData)) {}
    int SerialId() const { return serialId_; }
    const std::string& DownloadPath() const { return downloadPath_; }
    const std::string& DownloadUri() const { return downloadUri_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    const UserData& GetUserData() const { return userData_; }

private:
    int serialId_;
    std::string downloadPath_;
    std::string downloadUri_;
    std::string errorMessage_;
    UserData userData_;
};

class DownloadComponent final : public FrameworkComponent {
public:
    static constexpr int kDefaultAgentCount = 3;
    static constexpr std::size_t kDefaultBytesPerFrame = 1 << 20;

    DownloadComponent();
    ~DownloadComponent() override;

    // "agentCount": int, "bytesPerFrame": int.
    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnFrameUpdate() override;
    void OnDestroy() override;

    void SetEventComponent(EventComponent* events);
    // When set, download paths are names inside this folder and names that
    // would leave it are refused.
    void SetDownloadRoot(std::string folder) { downloadRoot_ = std::move(folder); }
    const std::string& DownloadRoot() const { return downloadRoot_; }

    int AgentCount() const { return agentCount_; }
    void SetAgentCount(int count) { agentCount_ = count < 1 ? 1 : count; }
    // Bytes each running download copies per frame.
    void SetBytesPerFrame(std::size_t bytes) { bytesPerFrame_ = bytes < 1 ? 1 : bytes; }

    // Answers the serial id; every download ends in a success or failure event.
    int AddDownload(std::string downloadPath, std::string downloadUri, int priority = 0,
                    UserData userData = {});
    // Drops a waiting or running download (its partial file goes too).
    bool RemoveDownload(int serialId);
    void RemoveAllDownloads();
    std::size_t WaitingTaskCount() const;
    std::size_t WorkingTaskCount() const;

private:
    struct Task;
    void StartWaiting();
    void Advance(Task& task);
    void Succeed(Task& task);
    void Fail(Task& task, std::string message);
    void Fire(GameEventPtr event);

    std::vector<std::unique_ptr<Task>> tasks_;
    std::string downloadRoot_;
    Engine::Ref<EventComponent> events_;
    int agentCount_ = kDefaultAgentCount;
    std::size_t bytesPerFrame_ = kDefaultBytesPerFrame;
    int nextSerialId_ = 0;
};

}  // namespace Framework
