#pragma once
// A music track by music id.

#include "zidi/data/AssetNameRow.h"

namespace ZIDI {

// AssetName: the music asset name (AssetUtility::GetMusicAsset).
using DRMusic = AssetNameRow<MusicTag>;

}  // namespace ZIDI
