#pragma once
// The scene loader: loads scene documents by asset name through the resource
// loader, additively beside the scenes already loaded, and unloads them. Every
// outcome is fired queued on the event bus (success, failure, progress,
// unload success or failure), carrying the requester's user data.

#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"

#include <string>
#include <vector>

namespace Framework {

class SceneComponent final : public FrameworkComponent {
public:
    SceneComponent();
    ~SceneComponent() override;

    // Priority for the resource loader; scenes load at 0 by default.
    void LoadScene(const std::string& sceneAssetName, int priority = 0, UserData userData = {});
    void UnloadScene(const std::string& sceneAssetName, UserData userData = {});

    bool SceneIsLoaded(const std::string& sceneAssetName) const;
    bool SceneIsLoading(const std::string& sceneAssetName) const;
    bool SceneIsUnloading(const std::string& sceneAssetName) const;
    std::vector<std::string> GetLoadedSceneAssetNames() const;

private:
    void OnAssetLoaded(const std::string& sceneAssetName, const std::string& text, float duration,
                       const UserData& userData);
    void FailLoad(const std::string& sceneAssetName, const std::string& message,
                  const UserData& userData);

    std::vector<std::string> loading_;
    std::vector<std::string> unloading_;
};

}  // namespace Framework
