#pragma once
// Which of the world's per-step hooks a behaviour type overrides. The world
// calls a behaviour's physics-step, every-frame and after-frame hooks only
// when its type overrides them, so a crowd of behaviours that leave a hook
// alone costs nothing in that hook's walk (no visit to each behaviour, no
// call of an empty function).

#include <concepts>
#include <cstdint>

namespace Engine {

class Behaviour;

namespace BehaviourHooks {

using Set = std::uint8_t;
inline constexpr Set kPhysicsStep = 1u << 0;
inline constexpr Set kFrameUpdate = 1u << 1;
inline constexpr Set kAfterFrame = 1u << 2;
inline constexpr Set kAll = kPhysicsStep | kFrameUpdate | kAfterFrame;

// A hook counts as kept only when T's member is still Behaviour's own; an
// override anywhere between (public or not, overloaded or not) counts as one.
template <class T>
concept KeepsPhysicsStep = requires {
    requires std::same_as<decltype(&T::OnPhysicsStep), void (Behaviour::*)()>;
};
template <class T>
concept KeepsFrameUpdate = requires {
    requires std::same_as<decltype(&T::OnFrameUpdate), void (Behaviour::*)()>;
};
template <class T>
concept KeepsAfterFrame = requires {
    requires std::same_as<decltype(&T::OnAfterFrame), void (Behaviour::*)()>;
};

template <class T>
constexpr Set OverriddenBy() {
    Set hooks = 0;
    if constexpr (!KeepsPhysicsStep<T>)
        hooks |= kPhysicsStep;
    if constexpr (!KeepsFrameUpdate<T>)
        hooks |= kFrameUpdate;
    if constexpr (!KeepsAfterFrame<T>)
        hooks |= kAfterFrame;
    return hooks;
}

}  // namespace BehaviourHooks
}  // namespace Engine
