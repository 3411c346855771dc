#pragma once
// An entity template: the row id is the entity type id that entity data carries.

#include "zidi/data/AssetNameRow.h"

namespace ZIDI {

// AssetName: the template's asset name (AssetUtility::GetEntityAsset).
using DREntity = AssetNameRow<EntityTag>;

}  // namespace ZIDI
