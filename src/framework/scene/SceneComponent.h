#pragma once
// The scene loader: loads scene documents by asset name through the resource
// loader, additively beside the scenes already loaded, and unloads them. Every
// outcome is fired queued on the event bus (success, failure, progress,
// unload success or failure), carrying the requester's user data.

#include "framework/core/FrameworkComponent.h"
#include "framework/core/UserData.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Document;
}

namespace Framework {

class SceneComponent final : public FrameworkComponent {
public:
    SceneComponent();
    ~SceneComponent() override;

    // Priority for the resource loader; scenes load at 0 by default.
    void LoadScene(const std::string& sceneAssetName, int priority = 0, UserData userData = {});
    void UnloadScene(const std::string& sceneAssetName, UserData userData = {});

    // Reads a scene now and parses it on a worker thread while play goes on,
    // so that its load later only builds its objects: a level's document
    // takes milliseconds to parse, and the frame that loads it would wait for
    // them. The load takes the parsed document only when it is handed the
    // very text that was read; any other text it parses then, as always. One
    // scene is prepared at a time: preparing another drops the first.
    void PrepareScene(const std::string& sceneAssetName);
    bool SceneIsPrepared(const std::string& sceneAssetName) const;

    bool SceneIsLoaded(const std::string& sceneAssetName) const;
    bool SceneIsLoading(const std::string& sceneAssetName) const;
    bool SceneIsUnloading(const std::string& sceneAssetName) const;
    std::vector<std::string> GetLoadedSceneAssetNames() const;

private:
    void OnAssetLoaded(const std::string& sceneAssetName, const std::string& text, float duration,
                       const UserData& userData);
    void FailLoad(const std::string& sceneAssetName, const std::string& message,
                  const UserData& userData);

    // The parsed document of the prepared scene when `text` is what was
    // read for it, else none (and the preparation is dropped either way).
    std::unique_ptr<Engine::Document> TakePrepared(const std::string& sceneAssetName,
                                                   const std::string& text);
    // Frees a document on a worker thread: a level's JSON tree takes a while
    // to free, too.
    void Retire(std::unique_ptr<Engine::Document> document);

    struct Prepared {
        std::string assetName;
        std::shared_ptr<const std::string> text;
        std::future<std::unique_ptr<Engine::Document>> document;
    };

    std::vector<std::string> loading_;
    std::vector<std::string> unloading_;
    std::optional<Prepared> prepared_;
    std::future<void> retiring_;
};

}  // namespace Framework
