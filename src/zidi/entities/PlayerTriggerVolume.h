#pragma once
// The player's trigger volume: a trigger collider on a child of the player
// entity whose entries this behaviour hands to the player. The player's body
// capsule also meets triggers, so the player listens here rather than on its
// own object, and every object it runs through counts once.

#include "engine/scene/Behaviour.h"

namespace ZIDI {

class PlayerTriggerVolume final : public Engine::Behaviour {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace ZIDI
