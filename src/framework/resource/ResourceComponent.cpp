/*
 * Queues asset requests and answers them from a content folder or from a pack file. LoadAsset only
 * adds a task; OnFrameUpdate opens a pending pack, picks the tasks that are due and hands each to
 * Deliver, which reads the bytes through ReadAssetNow and reports through the task's callbacks.
 * InitResources follows the same pattern: it leaves a request that a later update carries out.
 * editorMode_ and pack_ together decide where bytes come from, while mode_ is only recorded.
 */
#include "framework/resource/ResourceComponent.h"

#include "engine/core/FileBytes.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "engine/ui/FontLibrary.h"
#include "framework/core/Log.h"
#include "framework/resource/PackFile.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace Framework {
namespace {

// Without a world the frame stays 0, so no request ever counts as coming from an earlier frame and
// nothing is delivered.
std::int64_t CurrentFrame() {
    const Engine::World* world = Engine::World::Find();
    return world ? world->GetTime().frameCount : 0;
}

double CurrentTime() {
    const Engine::World* world = Engine::World::Find();
    return world ? world->GetTime().time : 0.0;
}

}  // namespace

ResourceComponent::ResourceComponent() = default;
ResourceComponent::~ResourceComponent() = default;

// A missing field keeps the current value, but a mode name that matches none of the three sets
// Unspecified.
void ResourceComponent::ReadFields(const Engine::DocumentNode& fields) {
    if (fields.Has("editorResourceMode"))
        editorMode_ = fields.GetBool("editorResourceMode", editorMode_);
    if (fields.Has("resourceMode")) {
        const std::string mode = fields.GetString("resourceMode");
        if (mode == "Package")
            mode_ = ResourceMode::Package;
        else if (mode == "Updatable")
            mode_ = ResourceMode::Updatable;
        else if (mode == "UpdatableWhilePlaying")
            mode_ = ResourceMode::UpdatableWhilePlaying;
        else
            mode_ = ResourceMode::Unspecified;
    }
    // Going through the setter keeps the limit at 1 or more, which OnFrameUpdate relies on when it
    // casts the limit to an unsigned size.
    if (fields.Has("loadsPerFrame"))
        SetLoadsPerFrame(fields.GetInt("loadsPerFrame", loadsPerFrame_));
}

// Only notes the request. The frame number doubles as the pending flag, with -1 for none, and a
// second call before the pack is opened replaces the first callback.
void ResourceComponent::InitResources(std::function<void()> onComplete) {
    initComplete_ = std::move(onComplete);
    initRequestFrame_ = CurrentFrame();
}

bool ResourceComponent::IsReady() const {
    return editorMode_ || pack_ != nullptr;
}

void ResourceComponent::LoadAsset(std::string assetName, int priority, LoadAssetCallbacks callbacks,
                                  UserData userData) {
    // The values follow the field order of Task. The frame stamp holds the task back until a later
    // frame, and the time stamp is the start of the duration reported on success.
    tasks_.push_back(Task{nextSerial_++, std::move(assetName), priority, std::move(callbacks),
                          std::move(userData), CurrentFrame(), CurrentTime()});
}

bool ResourceComponent::HasAsset(const std::string& assetName) const {
    if (!Engine::Paths::IsSafeAssetName(assetName))
        return false;
    if (editorMode_) {
        // The error_code form makes a file system error count as a missing asset instead of
        // throwing.
        std::error_code ec;
        return std::filesystem::is_regular_file(std::filesystem::path(contentRoot_) / assetName,
                                                ec);
    }
    return pack_ && pack_->Find(assetName, currentVariant_) != nullptr;
}

// Shared by direct callers and by Deliver, so both see the same source, variant and messages.
// Every failure made here goes through `fail`, which fills `error` only if the caller passed one.
bool ResourceComponent::ReadAssetNow(const std::string& assetName, std::string& bytes,
                                     std::string* error) const {
    const auto fail = [&](std::string message) {
        if (error)
            *error = std::move(message);
        return false;
    };
    if (!Engine::Paths::IsSafeAssetName(assetName))
        return fail("Asset name '" + assetName + "' is not valid.");
    if (editorMode_) {
        std::optional<std::string> file =
            Engine::ReadFileBytes(std::filesystem::path(contentRoot_) / assetName);
        if (!file)
            return fail("Can not find asset '" + assetName + "' in '" + contentRoot_ + "'.");
        bytes = std::move(*file);
        return true;
    }
    if (!pack_)
        return fail("Resources are not initialized.");
    const PackEntry* entry = pack_->Find(assetName, currentVariant_);
    if (!entry)
        return fail("Can not find asset '" + assetName + "' in the pack.");
    return pack_->Read(*entry, bytes, error);
}

void ResourceComponent::OnFrameUpdate() {
    const std::int64_t frame = CurrentFrame();
    // The pack is opened before tasks are picked, so waiting requests can be served from it in
    // this same update. Loads started by the completion callback carry the current frame number
    // and wait for a later one.
    if (initRequestFrame_ >= 0 && frame > initRequestFrame_)
        OpenPack();

    // Collect what may be delivered this frame: requests from earlier frames,
    // highest priority first and, at equal priority, in request order.
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        if (tasks_[i].requestFrame < frame)
            ready.push_back(i);
    }
    // Stability is what keeps request order among equals. With priorities 0, 5, 5 the indices
    // become 1, 2, 0, and a limit of 2 leaves 1 and 2; task 0 stays queued for a later frame.
    std::stable_sort(ready.begin(), ready.end(), [this](std::size_t a, std::size_t b) {
        return tasks_[a].priority > tasks_[b].priority;
    });
    if (ready.size() > static_cast<std::size_t>(loadsPerFrame_))
        ready.resize(static_cast<std::size_t>(loadsPerFrame_));

    // Take the tasks out before calling back: callbacks may request more.
    std::vector<Task> batch;
    batch.reserve(ready.size());
    for (const std::size_t i : ready)
        batch.push_back(std::move(tasks_[i]));
    // The batch already holds the delivery order, so the indices can be sorted again for removal.
    // Erasing from the highest down keeps the remaining indices valid: 2 goes first, then 1.
    std::sort(ready.begin(), ready.end());
    for (auto it = ready.rbegin(); it != ready.rend(); ++it)
        tasks_.erase(tasks_.begin() + static_cast<std::ptrdiff_t>(*it));

    for (Task& task : batch)
        Deliver(task);
}

void ResourceComponent::OpenPack() {
    // Cleared first, so a pack that fails to open is not tried again each frame, and an
    // InitResources call made from the callback is not wiped out.
    initRequestFrame_ = -1;
    std::string error;
    auto reader = PackReader::Open(packPath_, &error);
    if (!reader) {
        Log::Error("Can not initialize resources from '{0}' with error message '{1}'.", packPath_,
                   error);
        return;
    }
    // From here on reads go to the pack, even if the component was in editor mode before. An
    // earlier pack is replaced only once the new one has opened.
    pack_ = std::make_unique<PackReader>(std::move(*reader));
    editorMode_ = false;
    if (mode_ == ResourceMode::Unspecified)
        mode_ = ResourceMode::Package;
    // The callback may start loads at once; take it out first so a second
    // InitResources from inside it is kept.
    auto complete = std::move(initComplete_);
    initComplete_ = nullptr;
    if (complete)
        complete();
}

std::optional<std::string> ResourceComponent::FindAssetProblem(const std::string& assetName,
                                                               std::string_view bytes) const {
    // Nothing draws text in a headless run, so a font that does not open
    // would pass unnoticed unless the load itself tries it.
    if (!Engine::FontLibrary::IsFontAsset(assetName))
        return std::nullopt;
    // Files the font check asks for are read from the same source and variant as the font itself.
    // One that can not be read is answered with none, and its error text is dropped.
    return Engine::FontLibrary::FindFontProblem(
        assetName, bytes, [this](const std::string& listed) -> std::optional<std::string> {
            std::string listedBytes;
            if (!ReadAssetNow(listed, listedBytes))
                return std::nullopt;
            return listedBytes;
        });
}

// Ends in either the success or the failure callback, where set. The duration runs from the
// request, so it includes the time spent in the queue.
void ResourceComponent::Deliver(Task& task) {
    const float duration = static_cast<float>(CurrentTime() - task.requestTime);
    std::string bytes;
    std::string error;
    // Tested apart from the read below, which would also fail here but be reported as NotExist.
    if (!editorMode_ && !pack_) {
        if (task.callbacks.failure) {
            task.callbacks.failure(task.assetName, LoadResourceStatus::NotReady,
                                   "Resources are not initialized.", task.userData);
        }
        return;
    }
    // NotExist covers every failed read, including an invalid name and a checksum mismatch; the
    // message tells them apart.
    if (!ReadAssetNow(task.assetName, bytes, &error)) {
        Log::Debug("Can not load asset '{0}' with error message '{1}'.", task.assetName, error);
        if (task.callbacks.failure) {
            task.callbacks.failure(task.assetName, LoadResourceStatus::NotExist, error,
                                   task.userData);
        }
        return;
    }
    if (const auto problem = FindAssetProblem(task.assetName, bytes)) {
        Log::Debug("Can not load asset '{0}' with error message '{1}'.", task.assetName, *problem);
        if (task.callbacks.failure) {
            task.callbacks.failure(task.assetName, LoadResourceStatus::AssetError, *problem,
                                   task.userData);
        }
        return;
    }
    // Progress is reported once, as 1, just before success; a failed load reports none.
    if (task.callbacks.update)
        task.callbacks.update(task.assetName, 1.f, task.userData);
    if (task.callbacks.success) {
        // The bytes are moved into a shared constant asset, so receivers can keep it after the
        // task is gone without copying the content.
        auto asset = std::make_shared<const Asset>(Asset{task.assetName, std::move(bytes)});
        task.callbacks.success(task.assetName, asset, duration, task.userData);
    }
}

}  // namespace Framework
