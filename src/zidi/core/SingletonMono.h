#pragma once
// A scene singleton: the one T of the loaded scenes, found there or created on
// first use on a new object named after T. Nothing keeps that object across
// scene unloads; once it is destroyed the next access finds or makes another.

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "zidi/core/Utils.h"

#include <string>

namespace ZIDI {

template <class T>
class SingletonMono : public Engine::Behaviour {
public:
    static T& Instance() {
        if (T* held = Held())
            return *held;
        if (T* found = Engine::World::Get().Scenes().template FindObjectOfType<T>()) {
            instance = found;
            return *found;
        }
        T& created =
            Engine::GameObject::Create(Utils::BareTypeName(typeid(T))).template AddComponent<T>();
        instance = &created;
        return created;
    }

    // The instance when one is held and alive, without finding or creating one.
    static T* Find() { return Held(); }

protected:
    SingletonMono() = default;

private:
    static T* Held() {
        T* held = instance.Get();
        return held != nullptr && !held->IsDestroying() ? held : nullptr;
    }

    static inline Engine::Ref<T> instance;
};

}  // namespace ZIDI
