#pragma once
// Event-bus events of the entity manager. Each carries the user data the
// entity was shown (or hidden) with.

#include "engine/core/Object.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <string>

namespace Framework {

class EntityLogic;

class ShowEntitySuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.ShowEntitySuccessEventArgs")
public:
    int entityId = 0;
    std::string entityAssetName;
    std::string entityGroupName;
    // The shown entity's logic; none when it went before the event came.
    Engine::Ref<EntityLogic> logic;
    float duration = 0;
    UserData userData;
};

class ShowEntityFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.ShowEntityFailureEventArgs")
public:
    int entityId = 0;
    std::string entityAssetName;
    std::string entityGroupName;
    std::string errorMessage;
    UserData userData;
};

class HideEntityCompleteEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.HideEntityCompleteEventArgs")
public:
    int entityId = 0;
    std::string entityAssetName;
    std::string entityGroupName;
    UserData userData;
};

}  // namespace Framework
