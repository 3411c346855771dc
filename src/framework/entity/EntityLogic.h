#pragma once
// The logic of a shown entity: a behaviour the entity manager adds to the
// root object of the entity's template, of the type the show asked for. The
// game's entities derive from it and call the base hook first in each
// override.
//
// Hook order: OnInit once per logic instance, then for each show OnShow,
// OnUpdate every frame, the attach hooks as entities are attached and
// detached, OnHide when it is hidden and OnRecycle on the frame after, when
// the instance goes back to its group's pool.

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "framework/core/UserData.h"

#include <functional>
#include <string>
#include <typeindex>

namespace Engine {
class Transform;
}

namespace Framework {

class Entity;

class EntityLogic : public Engine::Behaviour {
public:
    // The shown entity this logic runs, or none while hidden.
    Entity* GetEntity() const { return entity_; }
    // The entity id, 0 while hidden. (Not named Id: that is the engine
    // object id every behaviour has.)
    int EntityId() const;
    // True from OnShow until OnHide.
    bool Available() const { return available_; }
    bool Visible() const;
    // Shows or hides the entity's object; refused while it is not shown.
    void SetVisible(bool visible);

    virtual void OnInit(const UserData& userData);
    virtual void OnRecycle();
    virtual void OnShow(const UserData& userData);
    virtual void OnHide(bool isShutdown, const UserData& userData);
    virtual void OnAttached(EntityLogic& childEntity, Engine::Transform& parentTransform,
                            const UserData& userData);
    virtual void OnDetached(EntityLogic& childEntity, const UserData& userData);
    virtual void OnAttachTo(EntityLogic& parentEntity, Engine::Transform& parentTransform,
                            const UserData& userData);
    virtual void OnDetachFrom(EntityLogic& parentEntity, const UserData& userData);
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);

protected:
    EntityLogic() = default;

private:
    friend class EntityComponent;
    Entity* entity_ = nullptr;
    bool available_ = false;
    int originalLayer_ = 0;
    Engine::Ref<Engine::Transform> originalParent_;
};

// Which logic a show adds: its type (an instance kept in a pool keeps its
// logic when the type is the same) and how to add one.
struct EntityLogicType {
    std::type_index type = std::type_index(typeid(void));
    std::function<EntityLogic*(Engine::GameObject&)> create;

    bool IsNone() const { return !create; }

    template <class T>
    static EntityLogicType Of() {
        static_assert(std::is_base_of_v<EntityLogic, T>);
        return {std::type_index(typeid(T)),
                [](Engine::GameObject& o) -> EntityLogic* { return &o.AddComponent<T>(); }};
    }
};

}  // namespace Framework
