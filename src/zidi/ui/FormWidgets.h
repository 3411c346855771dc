#pragma once
// Finding the widgets of a form or a button holder by name below it: the
// descendant search every form uses.

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "zidi/ui/CommonButton.h"

#include <string_view>

namespace ZIDI::FormWidgets {

inline Engine::GameObject* Descendant(const Engine::Component& owner, std::string_view name) {
    Engine::Transform* found = owner.GetTransform().FindDescendant(name);
    return found ? &found->GetGameObject() : nullptr;
}

template <class T>
T* DescendantComponent(const Engine::Component& owner, std::string_view name) {
    Engine::GameObject* object = Descendant(owner, name);
    return object ? object->GetComponent<T>() : nullptr;
}

// The button on the named descendant, added when the object has none.
inline CommonButton* GetOrAddButton(const Engine::Component& owner, std::string_view name) {
    Engine::GameObject* object = Descendant(owner, name);
    if (!object)
        return nullptr;
    if (auto* button = object->GetComponent<CommonButton>())
        return button;
    return &object->AddComponent<CommonButton>();
}

}  // namespace ZIDI::FormWidgets
