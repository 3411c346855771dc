#pragma once
// The one way the game shows entities: by an entity type id, a row of the
// entity table whose asset name is the template. Entity ids are serial and
// negative (-1, -2, ...), never repeating in a process.

#include "framework/entity/EntityLogic.h"
#include "zidi/entities/EntityData.h"

#include <memory>
#include <string>

namespace Framework {
class EntityComponent;
}

namespace ZIDI {

class Entity;
class Effect;

namespace EntityExtension {

int GenerateSerialId();

// Shows the entity of `data` (its type id names the template) with the logic
// type in the group at the priority. No data, or a type id without a row, is
// logged and shows nothing.
void ShowEntity(Framework::EntityComponent& entityComponent,
                const Framework::EntityLogicType& logicType, const std::string& entityGroup,
                int priority, EntityDataPtr data);

template <class Logic>
void ShowEntity(Framework::EntityComponent& entityComponent, const std::string& entityGroup,
                int priority, EntityDataPtr data) {
    ShowEntity(entityComponent, Framework::EntityLogicType::Of<Logic>(), entityGroup, priority,
               std::move(data));
}

void ShowEffect(Framework::EntityComponent& entityComponent, std::shared_ptr<EffectData> data);

// The game logic of the shown entity with that id, or none.
Entity* GetGameEntity(const Framework::EntityComponent& entityComponent, int entityId);
void HideEntity(Framework::EntityComponent& entityComponent, Entity& entity);
void AttachEntity(Framework::EntityComponent& entityComponent, Entity& entity, int ownerId,
                  const std::string& parentTransformPath, const Framework::UserData& userData = {});

}  // namespace EntityExtension

namespace EntityDataHelper {
// The player's data from its player row; none (with a warning) when the row is missing.
std::shared_ptr<PlayerRootData> GetPlayerRootData(int playerId);
}  // namespace EntityDataHelper

}  // namespace ZIDI
