#pragma once
// What the player hands a bystander or officer it runs into. The NPC
// component implements INpcContact; the player finds it on the touched
// object itself (not its ancestors) and passes its own strike reaction along,
// which the NPC calls with its transform and its machine state at the start of
// its own handling.

#include <functional>

namespace Engine {
class Transform;
}

namespace ZIDI {

class PlayerRootEntity;

// The keys of an NPC's state machine.
enum class SceneNpcFState { None = 0, Idle = 1, Follow = 2, Swoop = 3 };

using JudgeBeHitAction = std::function<void(Engine::Transform& other, SceneNpcFState state)>;

class INpcContact {
public:
    virtual ~INpcContact() = default;
    virtual void BeHit(PlayerRootEntity& player, const JudgeBeHitAction& action) = 0;
};

}  // namespace ZIDI
