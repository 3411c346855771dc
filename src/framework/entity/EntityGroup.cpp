/*
 * Finds a group's entities by id or by asset name, each time with a linear walk over the group's
 * list.
 */
#include "engine/scene/GameObject.h"
#include "framework/entity/Entity.h"

namespace Framework {

EntityGroup::EntityGroup(std::string name, Engine::GameObject& object)
    : name_(std::move(name)), object_(&object) {}

Entity* EntityGroup::GetEntity(int entityId) const {
    for (Entity* e : entities_) {
        if (e->Id() == entityId)
            return e;
    }
    return nullptr;
}

// Several entities may share one asset name: this answers the first in list order, GetEntities
// every match.
Entity* EntityGroup::GetEntity(std::string_view assetName) const {
    for (Entity* e : entities_) {
        if (e->EntityAssetName() == assetName)
            return e;
    }
    return nullptr;
}

std::vector<Entity*> EntityGroup::GetEntities(std::string_view assetName) const {
    std::vector<Entity*> found;
    for (Entity* e : entities_) {
        if (e->EntityAssetName() == assetName)
            found.push_back(e);
    }
    return found;
}

}  // namespace Framework
