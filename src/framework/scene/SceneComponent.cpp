/*
 * Loads and unloads scenes by asset name and reports the outcome as events. LoadScene asks the
 * resource loader for the scene's text, and OnAssetLoaded builds the scene from it or passes the
 * error to FailLoad. PrepareScene can be called beforehand to read the text and parse it on a
 * worker thread; the load then takes that document if the text still matches. The lists loading_
 * and unloading_ hold the names in progress, and each name must leave its list before the closing
 * event is fired.
 */
#include "framework/scene/SceneComponent.h"

#include "engine/scene/Document.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "framework/core/Log.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/SceneEvents.h"

#include <algorithm>

namespace Framework {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Without an event component the event is dropped silently, so callers need no check of their own.
template <class Event>
void FireEvent(const void* sender, std::shared_ptr<Event> e) {
    if (auto* events = Services::Find<EventComponent>())
        events->Fire(sender, std::move(e));
}

}  // namespace

SceneComponent::SceneComponent() = default;
SceneComponent::~SceneComponent() = default;

// A scene being unloaded may still be listed by the engine, so it is ruled out here by name.
// Without a world the answer is false.
bool SceneComponent::SceneIsLoaded(const std::string& sceneAssetName) const {
    Engine::World* world = Engine::World::Find();
    return world && world->Scenes().IsLoaded(sceneAssetName) && !SceneIsUnloading(sceneAssetName);
}

bool SceneComponent::SceneIsLoading(const std::string& sceneAssetName) const {
    return Contains(loading_, sceneAssetName);
}

bool SceneComponent::SceneIsUnloading(const std::string& sceneAssetName) const {
    return Contains(unloading_, sceneAssetName);
}

std::vector<std::string> SceneComponent::GetLoadedSceneAssetNames() const {
    std::vector<std::string> names;
    for (const auto& scene : Engine::World::Get().Scenes().LoadedScenes()) {
        // Scenes without a path are left out, since they have no asset name to report.
        if (!scene->Path().empty() && !SceneIsUnloading(scene->Path()))
            names.push_back(scene->Path());
    }
    return names;
}

// A name that is unloading, loading or loaded is refused with a log entry only, so a caller
// waiting for an event gets none in these cases. The unloading test comes first because
// SceneIsLoaded answers false for such a scene.
void SceneComponent::LoadScene(const std::string& sceneAssetName, int priority, UserData userData) {
    if (SceneIsUnloading(sceneAssetName)) {
        Log::Error("Scene asset '{0}' is being unloaded.", sceneAssetName);
        return;
    }
    if (SceneIsLoading(sceneAssetName)) {
        Log::Error("Scene asset '{0}' is being loaded.", sceneAssetName);
        return;
    }
    if (SceneIsLoaded(sceneAssetName)) {
        Log::Error("Scene asset '{0}' is already loaded.", sceneAssetName);
        return;
    }
    auto* resource = Services::Find<ResourceComponent>();
    if (!resource) {
        Log::Error("Can not load scene '{0}': there is no resource loader.", sceneAssetName);
        return;
    }
    // The name stays listed until OnAssetLoaded or FailLoad removes it, which blocks a second load
    // of the same scene in between.
    loading_.push_back(sceneAssetName);
    LoadAssetCallbacks callbacks;
    // The callbacks keep a plain `this`, so the component has to outlive every request it has
    // handed to the loader.
    callbacks.success = [this](const std::string& name, const AssetPtr& asset, float duration,
                               const UserData& u) {
        OnAssetLoaded(name, asset->bytes, duration, u);
    };
    callbacks.failure = [this](const std::string& name, LoadResourceStatus,
                               const std::string& message,
                               const UserData& u) { FailLoad(name, message, u); };
    // This progress covers the reading of the asset only. The loader reports 1 just before its
    // success callback, so the event is fired before the scene has been built.
    callbacks.update = [this](const std::string& name, float progress, const UserData& u) {
        auto e = std::make_shared<LoadSceneUpdateEventArgs>();
        e->SceneAssetName = name;
        e->Progress = progress;
        e->userData = u;
        FireEvent(this, std::move(e));
    };
    resource->LoadAsset(sceneAssetName, priority, std::move(callbacks), std::move(userData));
}

// The file is read on the calling thread and only the parsing runs on a worker. There is a single
// slot: preparing the same name again does nothing, while another name discards the earlier
// preparation.
void SceneComponent::PrepareScene(const std::string& sceneAssetName) {
    if (SceneIsPrepared(sceneAssetName))
        return;
    // A preparation dropped while its worker parses waits for it here.
    prepared_.reset();
    const auto* resource = Services::Find<ResourceComponent>();
    auto text = std::make_shared<std::string>();
    std::string error;
    if (resource == nullptr || !resource->ReadAssetNow(sceneAssetName, *text, &error)) {
        // The load will say what is wrong; preparing is only a head start.
        Log::Debug("Scene asset '{0}' is not prepared: {1}", sceneAssetName, error);
        return;
    }
    // The worker and the slot share ownership of the text, so it lives until both are done with
    // it. It is kept after parsing because TakePrepared compares it with the text that the load
    // delivers.
    std::shared_ptr<const std::string> read = std::move(text);
    prepared_ =
        Prepared{sceneAssetName, read,
                 std::async(std::launch::async, [read] { return Engine::Document::Parse(*read); })};
}

bool SceneComponent::SceneIsPrepared(const std::string& sceneAssetName) const {
    return prepared_ && prepared_->assetName == sceneAssetName;
}

// Empties the slot whenever the name matches, even if the document turns out to be of no use, so a
// preparation serves one load at most.
std::unique_ptr<Engine::Document> SceneComponent::TakePrepared(const std::string& sceneAssetName,
                                                               const std::string& text) {
    if (!SceneIsPrepared(sceneAssetName))
        return nullptr;
    Prepared prepared = std::move(*prepared_);
    prepared_.reset();
    // The asset may have changed between preparation and load; a document parsed from other text
    // must not be used. Leaving here still waits for the worker, as the future of std::async
    // blocks when destroyed.
    if (*prepared.text != text)
        return nullptr;
    // Blocks until the parse is finished, so a load that comes early waits only for the rest of
    // it.
    return prepared.document.get();
}

// Destroys a used document on a worker thread, so the caller does not spend its frame on freeing
// it. A null document, from a load without preparation, is ignored.
void SceneComponent::Retire(std::unique_ptr<Engine::Document> document) {
    if (!document)
        return;
    // Waits for the one before, which has had a whole level to finish.
    retiring_ = std::async(std::launch::async,
                           [retired = std::move(document)]() mutable { retired.reset(); });
}

void SceneComponent::OnAssetLoaded(const std::string& sceneAssetName, const std::string& text,
                                   float duration, const UserData& userData) {
    std::string error;
    // A prepared text that did not parse is parsed again, for its error.
    std::unique_ptr<Engine::Document> prepared = TakePrepared(sceneAssetName, text);
    const bool loaded =
        prepared ? Engine::LoadSceneDocument(*prepared, sceneAssetName, &error) != nullptr
                 : Engine::LoadSceneDocument(text, sceneAssetName, &error) != nullptr;
    // Must come after the scene has been built, which reads from the document, and before the
    // failure return, so that both outcomes hand the document over.
    Retire(std::move(prepared));
    if (!loaded) {
        FailLoad(sceneAssetName, error, userData);
        return;
    }
    // Removed before the event is fired: a handler that calls UnloadScene for this scene would
    // otherwise be refused as still loading.
    std::erase(loading_, sceneAssetName);
    auto e = std::make_shared<LoadSceneSuccessEventArgs>();
    e->SceneAssetName = sceneAssetName;
    e->Duration = duration;
    e->userData = userData;
    FireEvent(this, std::move(e));
}

// Common end for a failed read and for a scene that could not be built. The name leaves loading_
// first, so the scene can be requested again from a handler.
void SceneComponent::FailLoad(const std::string& sceneAssetName, const std::string& message,
                              const UserData& userData) {
    std::erase(loading_, sceneAssetName);
    const std::string text = "Load scene failure, scene asset name '" + sceneAssetName +
                             "', error message '" + message + "'.";
    auto e = std::make_shared<LoadSceneFailureEventArgs>();
    e->SceneAssetName = sceneAssetName;
    e->ErrorMessage = text;
    e->userData = userData;
    // The failure shows up in one place: as an event if Check answers true for its id, otherwise
    // as an error in the log.
    if (auto* events = Services::Find<EventComponent>(); events && events->Check(e->Id())) {
        events->Fire(this, std::move(e));
    } else {
        Log::Error("{0}", text);
    }
}

// A scene that is not loaded is answered with a failure event, whereas one already loading or
// unloading gets only a log entry.
void SceneComponent::UnloadScene(const std::string& sceneAssetName, UserData userData) {
    if (SceneIsUnloading(sceneAssetName)) {
        Log::Error("Scene asset '{0}' is being unloaded.", sceneAssetName);
        return;
    }
    if (SceneIsLoading(sceneAssetName)) {
        Log::Error("Scene asset '{0}' is being loaded.", sceneAssetName);
        return;
    }
    Engine::Scene* scene = Engine::World::Get().Scenes().FindSceneByPath(sceneAssetName);
    if (!scene) {
        Log::Error("Scene asset '{0}' is not loaded yet.", sceneAssetName);
        auto e = std::make_shared<UnloadSceneFailureEventArgs>();
        e->SceneAssetName = sceneAssetName;
        e->userData = std::move(userData);
        FireEvent(this, std::move(e));
        return;
    }
    // Listed before the engine is asked, so that the callback finds the name to erase even if it
    // runs within the call.
    unloading_.push_back(sceneAssetName);
    Engine::World::Get().Scenes().UnloadScene(
        *scene, [this, sceneAssetName, userData = std::move(userData)] {
            // The name was captured by value, as the caller's string may be gone by the time this
            // runs. Erasing it before the event lets a handler load the same scene again.
            std::erase(unloading_, sceneAssetName);
            auto e = std::make_shared<UnloadSceneSuccessEventArgs>();
            e->SceneAssetName = sceneAssetName;
            e->userData = userData;
            FireEvent(this, std::move(e));
        });
}

}  // namespace Framework
