#pragma once
// A police officer's bullet: it flies straight on along its own forward axis
// and answers the player's trigger volume as the check point PoliceBullet. It
// flies until the level hides every entity.

#include "zidi/entities/Entity.h"
#include "zidi/npc/CheckInterfaces.h"

#include <memory>

namespace Framework {
class EntityComponent;
}

namespace ZIDI {

class PoliceBulletEntity final : public Entity, public ICheckPoint {
public:
    static constexpr float kSpeed = 50.f;  // units per second

    CheckPointType GetCheckPointType() override { return CheckPointType::PoliceBullet; }
    void ResetData() {}
    void Register() {}
    void UnRegister() {}

    void OnPhysicsStep() override;
};

namespace EntityExtension {
// Shown in the group "Item" at priority 80.
void ShowPoliceBullet(Framework::EntityComponent& entityComponent,
                      std::shared_ptr<PoliceBulletData> data);
}  // namespace EntityExtension

}  // namespace ZIDI
