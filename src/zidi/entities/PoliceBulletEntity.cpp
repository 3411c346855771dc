/*
 * Moves a bullet in a straight line, one stride per physics step, with no range or lifetime check
 * here.
 */
#include "zidi/entities/PoliceBulletEntity.h"

#include "engine/core/Math.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "zidi/entities/EntityExtension.h"

namespace ZIDI {

void PoliceBulletEntity::OnPhysicsStep() {
    if (!Available())
        return;
    // Scaling by the fixed step keeps the speed independent of frame rate: a 0.02 s step gives 1
    // unit.
    const float step = Engine::World::Get().GetTime().fixedDeltaTime * kSpeed;
    GetTransform().Translate(Engine::Vec3::Forward() * step, true);
}

namespace EntityExtension {

void ShowPoliceBullet(Framework::EntityComponent& entityComponent,
                      std::shared_ptr<PoliceBulletData> data) {
    ShowEntity<PoliceBulletEntity>(entityComponent, "Item", 80, std::move(data));
}

}  // namespace EntityExtension
}  // namespace ZIDI
