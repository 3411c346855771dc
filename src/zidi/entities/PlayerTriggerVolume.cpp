/*
 * Hands each trigger entry to the player logic looked up through its parents at that moment;
 * finding none, drops it.
 */
#include "zidi/entities/PlayerTriggerVolume.h"

#include "engine/scene/GameObject.h"
#include "zidi/entities/PlayerRootEntity.h"

namespace ZIDI {

void PlayerTriggerVolume::OnTriggerEnter(Engine::Collider& other) {
    if (PlayerRootEntity* player = GetGameObject().GetComponentInParent<PlayerRootEntity>())
        player->OnTriggerVolumeEnter(other);
}

}  // namespace ZIDI
