#pragma once
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace Engine {

class GameObject;
class Transform;
class DocumentNode;

// Anything attached to a scene object. Components are made only through
// GameObject::AddComponent, which gives them their object.
class Component : public Object {
public:
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    template <class T>
    T* GetComponent() const;

    // Reads the fields a scene document gives this component. The default
    // reads nothing.
    virtual void ReadFields(const DocumentNode& fields);

    // The type name documents use, when the type is registered.
    std::string_view TypeName() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
};

}  // namespace Engine
