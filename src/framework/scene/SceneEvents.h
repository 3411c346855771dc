#pragma once
// Events of the scene loader, fired queued on the event bus. Each carries the
// scene's asset name and the user data its requester passed.

#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <string>

namespace Framework {

class LoadSceneSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadSceneSuccessEventArgs")
    std::string SceneAssetName;
    float Duration = 0;
    UserData userData;
};

class LoadSceneFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadSceneFailureEventArgs")
    std::string SceneAssetName;
    std::string ErrorMessage;
    UserData userData;
};

class LoadSceneUpdateEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.LoadSceneUpdateEventArgs")
    std::string SceneAssetName;
    float Progress = 0;
    UserData userData;
};

class UnloadSceneSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.UnloadSceneSuccessEventArgs")
    std::string SceneAssetName;
    UserData userData;
};

class UnloadSceneFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.UnloadSceneFailureEventArgs")
    std::string SceneAssetName;
    UserData userData;
};

}  // namespace Framework
