#pragma once
// The resource loader: asynchronous loads of assets by full name
// ("Assets/GameMain/DataTables/Level.txt"). Editor resource mode reads the
// content folder; package mode reads one pack file and needs InitResources
// first. Results are delivered on the main thread on a later frame, highest
// priority first; a request never completes in the frame that made it, and
// the order of deliveries depends only on the requests (runs stay
// deterministic). A font asset is delivered only when a font it names opens;
// otherwise the load fails with AssetError.

#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

class PackReader;

enum class ResourceMode { Unspecified = 0, Package = 1, Updatable = 2, UpdatableWhilePlaying = 3 };

enum class LoadResourceStatus {
    Success = 0,
    NotExist = 1,
    NotReady = 2,
    DependencyError = 3,
    TypeError = 4,
    AssetError = 5
};

// A loaded asset: its full name and its bytes (text assets are their text).
struct Asset {
    std::string name;
    std::string bytes;
};
using AssetPtr = std::shared_ptr<const Asset>;

struct LoadAssetCallbacks {
    std::function<void(const std::string& assetName, const AssetPtr& asset, float duration,
                       const UserData& userData)>
        success;
    std::function<void(const std::string& assetName, LoadResourceStatus status,
                       const std::string& errorMessage, const UserData& userData)>
        failure;
    // Progress between 0 and 1 while the asset loads.
    std::function<void(const std::string& assetName, float progress, const UserData& userData)>
        update;
};

class ResourceComponent final : public FrameworkComponent {
public:
    ResourceComponent();
    ~ResourceComponent() override;

    void ReadFields(const Engine::DocumentNode& fields) override;
    void OnFrameUpdate() override;

    // Where editor mode reads from, and the pack that package mode reads.
    void SetContentRoot(std::string root) { contentRoot_ = std::move(root); }
    const std::string& ContentRoot() const { return contentRoot_; }
    void SetPackPath(std::string path) { packPath_ = std::move(path); }
    const std::string& PackPath() const { return packPath_; }

    void SetEditorResourceMode(bool editor) { editorMode_ = editor; }
    bool EditorResourceMode() const { return editorMode_; }
    void SetResourceMode(ResourceMode mode) { mode_ = mode; }
    ResourceMode GetResourceMode() const { return mode_; }

    // The variant chosen for assets that have several ("en-us", "zh-cn", ...).
    void SetCurrentVariant(std::string variant) { currentVariant_ = std::move(variant); }
    const std::string& CurrentVariant() const { return currentVariant_; }

    // Package mode: opens the pack on a later frame and then calls `onComplete`.
    // A pack that cannot be opened is logged and `onComplete` never runs.
    void InitResources(std::function<void()> onComplete);
    bool IsReady() const;

    void LoadAsset(std::string assetName, int priority, LoadAssetCallbacks callbacks,
                   UserData userData = {});
    // Whether the asset exists (in the content folder, or in the pack once open).
    bool HasAsset(const std::string& assetName) const;
    // Synchronous read, for assets the start-up scene needs while it loads
    // (settings assets). Answers false with a message when there is none.
    bool ReadAssetNow(const std::string& assetName, std::string& bytes,
                      std::string* error = nullptr) const;

    std::size_t LoadingCount() const { return tasks_.size(); }
    // Tasks a frame delivers at most (the loader's agents).
    void SetLoadsPerFrame(int count) { loadsPerFrame_ = count < 1 ? 1 : count; }

private:
    struct Task {
        std::uint64_t serial;
        std::string assetName;
        int priority;
        LoadAssetCallbacks callbacks;
        UserData userData;
        std::int64_t requestFrame;
        double requestTime;
    };
    void Deliver(Task& task);
    // Why bytes that were read are not a usable asset of their kind (a font
    // that does not open), or none.
    std::optional<std::string> FindAssetProblem(const std::string& assetName,
                                                std::string_view bytes) const;
    void OpenPack();

    std::string contentRoot_;
    std::string packPath_;
    bool editorMode_ = true;
    ResourceMode mode_ = ResourceMode::Unspecified;
    std::string currentVariant_;
    std::unique_ptr<PackReader> pack_;
    std::vector<Task> tasks_;
    std::uint64_t nextSerial_ = 1;
    int loadsPerFrame_ = 64;
    std::function<void()> initComplete_;
    std::int64_t initRequestFrame_ = -1;
};

}  // namespace Framework
