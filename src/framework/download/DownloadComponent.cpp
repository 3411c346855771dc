/*
 * Runs a queue of file copies that move forward a little each frame. AddDownload places a task in
 * tasks_, StartWaiting opens its files when a slot is free, and Advance copies one block per frame
 * until Succeed or Fail ends it and fires the outcome. A finished task is only marked done, and
 * OnFrameUpdate erases it later. The order within tasks_ is the order in which waiting tasks
 * start.
 */
#include "framework/download/DownloadComponent.h"

#include "engine/scene/Document.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/file_system/FileSystemComponent.h"
#include "framework/file_system/FileUrl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace Framework {
namespace {

namespace fs = std::filesystem;

}  // namespace

struct DownloadComponent::Task {
    int serialId = 0;
    std::string downloadPath;  // as asked
    std::string targetPath;    // where the file goes
    std::string downloadUri;
    int priority = 0;
    UserData userData;
    // Set when the task takes a slot and never cleared; done is set on top of it. Waiting is
    // therefore neither flag, and running is working without done.
    bool working = false;
    bool done = false;
    std::ifstream source;
    std::ofstream partial;
    std::uint64_t copied = 0;

    std::string PartialPath() const { return targetPath + ".download"; }
    // Closes the partial file before removing it, as some platforms refuse to delete an open file.
    // A task that has not started has no targetPath yet and so nothing to remove. The error code
    // keeps a missing file from throwing.
    void DropPartial() {
        if (partial.is_open())
            partial.close();
        std::error_code ec;
        if (!targetPath.empty())
            fs::remove(PartialPath(), ec);
    }
};

DownloadComponent::DownloadComponent() = default;

// Defined here because destroying the tasks_ vector needs the complete Task, which the header only
// declares.
DownloadComponent::~DownloadComponent() = default;

void DownloadComponent::ReadFields(const Engine::DocumentNode& fields) {
    SetAgentCount(fields.GetInt("agentCount", agentCount_));
    // The clamp to 1 happens while the value is still an int; a negative number cast to size_t
    // would become an enormous block size.
    SetBytesPerFrame(
        static_cast<std::size_t>(std::max(fields.GetInt("bytesPerFrame", 1 << 20), 1)));
}

// Running tasks move first, then finished ones leave, then free slots are filled. A task started
// in this call therefore copies its first block in the next one.
void DownloadComponent::OnFrameUpdate() {
    for (const auto& task : tasks_) {
        if (task->working && !task->done)
            Advance(*task);
    }
    std::erase_if(tasks_, [](const auto& task) { return task->done; });
    StartWaiting();
}

void DownloadComponent::OnDestroy() {
    RemoveAllDownloads();
    FrameworkComponent::OnDestroy();
}

void DownloadComponent::SetEventComponent(EventComponent* events) {
    events_ = events;
}

int DownloadComponent::AddDownload(std::string downloadPath, std::string downloadUri, int priority,
                                   UserData userData) {
    auto task = std::make_unique<Task>();
    task->serialId = ++nextSerialId_;
    task->downloadPath = std::move(downloadPath);
    task->downloadUri = std::move(downloadUri);
    task->priority = priority;
    task->userData = std::move(userData);
    const int serialId = task->serialId;
    // Later arrivals of the same priority queue behind earlier ones.
    const auto at = std::find_if(tasks_.begin(), tasks_.end(), [&](const auto& t) {
        // Only waiting tasks are passed over by priority, so running ones keep their place. With
        // 5, 3, 3, 0 waiting, a new 3 goes in before the 0; with no lower priority waiting it goes
        // to the end.
        return !t->working && t->priority < priority;
    });
    tasks_.insert(at, std::move(task));
    return serialId;
}

// Fires no event. Answers false for an unknown id and for a task that has already ended but is not
// erased yet.
bool DownloadComponent::RemoveDownload(int serialId) {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(),
                                 [&](const auto& t) { return t->serialId == serialId; });
    if (it == tasks_.end() || (*it)->done)
        return false;
    (*it)->DropPartial();
    tasks_.erase(it);
    return true;
}

void DownloadComponent::RemoveAllDownloads() {
    for (const auto& task : tasks_)
        task->DropPartial();
    tasks_.clear();
}

std::size_t DownloadComponent::WaitingTaskCount() const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->working && !t->done; }));
}

std::size_t DownloadComponent::WorkingTaskCount() const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [](const auto& t) { return t->working && !t->done; }));
}

void DownloadComponent::StartWaiting() {
    for (const auto& task : tasks_) {
        // Counted anew for each task because one that fails below is done at once and frees its
        // slot, so the next waiting task can start in the same pass.
        if (WorkingTaskCount() >= static_cast<std::size_t>(agentCount_))
            return;
        if (task->working || task->done)
            continue;
        task->working = true;
        Fire(std::make_shared<DownloadStartEventArgs>(task->serialId, task->downloadPath,
                                                      task->downloadUri, task->userData));
        std::string sourcePath;
        std::string error;
        if (!FileUrlToPath(task->downloadUri, sourcePath, error)) {
            Fail(*task, error);
            continue;
        }
        // Without a root the path is used as asked. With one, an empty answer from ResolveInside
        // is taken as a refusal.
        task->targetPath = downloadRoot_.empty() ? task->downloadPath
                                                 : ResolveInside(downloadRoot_, task->downloadPath);
        if (task->targetPath.empty()) {
            Fail(*task, "the download path is outside the download folder");
            continue;
        }
        std::error_code ec;
        if (!fs::is_regular_file(sourcePath, ec)) {
            Fail(*task, "there is no file at '" + sourcePath + "'");
            continue;
        }
        const fs::path target(task->targetPath);
        if (target.has_parent_path())
            fs::create_directories(target.parent_path(), ec);
        // The result of making the folders is not looked at above; if they are missing, opening
        // the partial file fails here and the task ends with that error.
        task->source.open(sourcePath, std::ios::binary);
        task->partial.open(task->PartialPath(), std::ios::binary | std::ios::trunc);
        if (!task->source || !task->partial) {
            Fail(*task, "can not open '" + (task->source ? task->PartialPath() : sourcePath) + "'");
            continue;
        }
    }
}

// Copies one block. A 2.5 MiB file at 1 MiB per frame takes three calls, the last one writing half
// a block.
void DownloadComponent::Advance(Task& task) {
    std::string buffer(bytesPerFrame_, '\0');
    task.source.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = task.source.gcount();
    // A short read at the end of the file sets failbit along with eofbit, so only bad() marks a
    // real read error.
    if (task.source.bad()) {
        Fail(task, "read error");
        return;
    }
    task.partial.write(buffer.data(), got);
    task.copied += static_cast<std::uint64_t>(got);
    if (!task.partial) {
        Fail(task, "write error");
        return;
    }
    // End of file shows only when a read runs past it. A file of exactly two blocks needs a third
    // call, which reads nothing and then succeeds; an empty file succeeds on its first call.
    if (task.source.eof())
        Succeed(task);
}

void DownloadComponent::Succeed(Task& task) {
    // Both streams are closed before the rename, since buffered bytes reach the file on closing
    // and some platforms refuse to rename an open file.
    task.source.close();
    task.partial.close();
    std::error_code ec;
    fs::rename(task.PartialPath(), task.targetPath, ec);
    // A failed rename ends as a failure, which also removes the partial file.
    if (ec) {
        Fail(task, ec.message());
        return;
    }
    task.done = true;
    Log::Info("Download '{0}' to '{1}' OK ({2} bytes).", task.downloadUri, task.downloadPath,
              task.copied);
    Fire(std::make_shared<DownloadSuccessEventArgs>(task.serialId, task.downloadPath,
                                                    task.downloadUri, task.copied, task.userData));
}

// Ends a task from any stage, even before its files were opened. done is set before the event
// fires, so the task no longer counts as working by then.
void DownloadComponent::Fail(Task& task, std::string message) {
    task.source.close();
    task.DropPartial();
    task.done = true;
    Log::Warning("Download '{0}' to '{1}' failure, error message is '{2}'.", task.downloadUri,
                 task.downloadPath, message);
    Fire(std::make_shared<DownloadFailureEventArgs>(
        task.serialId, task.downloadPath, task.downloadUri, std::move(message), task.userData));
}

// Prefers the component that was set and otherwise looks one up at each call. With neither, the
// event is dropped.
void DownloadComponent::Fire(GameEventPtr event) {
    EventComponent* events = events_.Get();
    if (events == nullptr)
        events = Services::Find<EventComponent>();
    if (events)
        events->Fire(this, std::move(event));
}

}  // namespace Framework
