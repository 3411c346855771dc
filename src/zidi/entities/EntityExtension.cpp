/*
 * Turns a data record into a shown entity: the record's type id picks a row of the entity table,
 * the row's asset name gives the asset path, and the record itself travels along as user data.
 * Effects take the same route with a fixed group and priority, while player records are first
 * filled from the player table. The one state kept here is the counter behind the serial ids,
 * which a record draws on when it is built from a type id alone.
 */
#include "zidi/entities/EntityExtension.h"

#include "framework/core/Log.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityComponent.h"
#include "zidi/core/AssetUtility.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/entities/Entity.h"

namespace ZIDI {
namespace {

int& SerialId() {
    static int serialId = 0;
    return serialId;
}

// A missing component or table gives null just as a missing row does, so callers have one failure
// to test.
template <class Row>
const Row* FindRow(int id) {
    const Framework::DataTableComponent* tables = GameEntry::DataTable();
    const auto* table = tables ? tables->GetDataTable<Row>() : nullptr;
    return table ? table->GetDataRow(id) : nullptr;
}

}  // namespace

EntityData::EntityData(int typeId) : m_Id(EntityExtension::GenerateSerialId()), m_TypeId(typeId) {}

namespace EntityExtension {

int GenerateSerialId() {
    return --SerialId();
}

void ShowEntity(Framework::EntityComponent& entityComponent,
                const Framework::EntityLogicType& logicType, const std::string& entityGroup,
                int priority, EntityDataPtr data) {
    if (!data) {
        Framework::Log::Warning("Data is invalid.");
        return;
    }
    const DREntity* row = FindRow<DREntity>(data->TypeId());
    if (!row) {
        Framework::Log::Warning("Can not load entity id '{0}' from data table.", data->TypeId());
        return;
    }
    // Read before the call below: arguments are evaluated in no fixed order, so data->Id() there
    // could run after the move and dereference an empty pointer.
    const int entityId = data->Id();
    entityComponent.ShowEntity(entityId, logicType, AssetUtility::GetEntityAsset(row->AssetName()),
                               entityGroup, priority, Framework::UserData(std::move(data)));
}

void ShowEffect(Framework::EntityComponent& entityComponent, std::shared_ptr<EffectData> data) {
    ShowEntity<Effect>(entityComponent, "Effect", 80, std::move(data));
}

Entity* GetGameEntity(const Framework::EntityComponent& entityComponent, int entityId) {
    const Framework::Entity* entity = entityComponent.GetEntity(entityId);
    // The cast also gives null for an entity whose logic is of another type.
    return entity ? dynamic_cast<Entity*>(entity->Logic()) : nullptr;
}

void HideEntity(Framework::EntityComponent& entityComponent, Entity& entity) {
    entityComponent.HideEntity(entity);
}

void AttachEntity(Framework::EntityComponent& entityComponent, Entity& entity, int ownerId,
                  const std::string& parentTransformPath, const Framework::UserData& userData) {
    entityComponent.AttachEntity(entity.Id(), ownerId, std::string_view(parentTransformPath),
                                 userData);
}

}  // namespace EntityExtension

namespace EntityDataHelper {

std::shared_ptr<PlayerRootData> GetPlayerRootData(int playerId) {
    const DRPlayer* row = FindRow<DRPlayer>(playerId);
    if (!row) {
        Framework::Log::Warning("Can not load player id '{0}' from data table.", playerId);
        return nullptr;
    }
    // The row's entity id becomes the type id; this constructor also draws a new serial id.
    auto data = std::make_shared<PlayerRootData>(row->EntityId());
    data->PlayerId = playerId;
    data->CarId = row->CarId();
    data->MoveSpeed = row->MoveSpeed();
    data->CarSpeed = row->CarSpeed();
    data->MotorSpeed = row->MotorSpeed();
    return data;
}

}  // namespace EntityDataHelper
}  // namespace ZIDI
