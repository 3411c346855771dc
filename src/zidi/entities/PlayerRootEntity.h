#pragma once
// The player's entity logic. The level game tracks the shown player by this
// type; the game form and the HUD read its money and its top HUD anchor.

#include "engine/core/Object.h"
#include "zidi/entities/Entity.h"
#include "zidi/entities/PlayerEvents.h"

namespace Engine {
class Transform;
}

namespace ZIDI {

class PlayerRootEntity final : public Entity {
public:
    // The money collected in this level.
    int AddMoneyNum() const { return m_AddMoneyNum; }
    // The anchor above the player's head ("hudTop") that screen labels follow.
    Engine::Transform* HudTopTransform() const { return m_HudTopTransform.Get(); }
    PlayerState CurPlayerState() const { return m_CurPlayerState; }

private:
    int m_AddMoneyNum = 0;
    Engine::Ref<Engine::Transform> m_HudTopTransform;
    PlayerState m_CurPlayerState = PlayerState::Body;
};

}  // namespace ZIDI
