#pragma once
// Event-bus events of the UI manager. Each carries the user data the form was
// opened (or closed) with, so a requester can tell its own forms apart.

#include "engine/core/Object.h"
#include "framework/core/UserData.h"
#include "framework/event/GameEvent.h"

#include <string>

namespace Framework {

class UIFormLogic;

class OpenUIFormSuccessEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.OpenUIFormSuccessEventArgs")
public:
    int serialId = 0;
    std::string uiFormAssetName;
    std::string uiGroupName;
    // The opened form's logic; none when the form went before the event came.
    Engine::Ref<UIFormLogic> logic;
    float duration = 0;
    UserData userData;
};

class OpenUIFormFailureEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.OpenUIFormFailureEventArgs")
public:
    int serialId = 0;
    std::string uiFormAssetName;
    std::string uiGroupName;
    bool pauseCoveredUIForm = false;
    std::string errorMessage;
    UserData userData;
};

class CloseUIFormCompleteEventArgs final : public GameEventArgs {
    FRAMEWORK_EVENT("Framework.CloseUIFormCompleteEventArgs")
public:
    int serialId = 0;
    std::string uiFormAssetName;
    std::string uiGroupName;
    UserData userData;
};

}  // namespace Framework
